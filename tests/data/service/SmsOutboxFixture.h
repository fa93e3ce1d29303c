#pragma once
// A temporary program folder with an empty text-message outbox, and the services of a suite set to
// record the modem service's start instead of running it.
#include "data/SmsServiceStarter.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/ServiceDb.h"
#include "tests/data/service/ServiceTestText.h"
#include "foundation/ProcessFacts.h"

#include <QDir>
#include <QFile>

#include <memory>

class SmsOutboxFixture {
public:
    // Makes the folder, the outbox and the stand-in program file; the services that db makes from
    // now on count the starts. False when a step failed.
    bool setUp(ServiceDb &db)
    {
        g_process.ProgramDir = m_home.path();
        if (!QDir().mkpath(m_home.file(QStringLiteral("Assist/SMS"))))
            return false;
        QFile program(m_home.file(QStringLiteral("lumo-sms")));
        if (!program.open(QIODevice::WriteOnly))
            return false;
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                                   + m_home.file(QStringLiteral("Assist/SMS/Data.mdb"));
        adodb::AdoConnection::createDatabase(connection);
        outbox = std::make_unique<CDbConnection>();
        if (!outbox->Open(connection)
            || !servicetest::exec(*outbox, QStringLiteral("Create Table OutBox(ID integer PRIMARY KEY "
                                                         "AUTOINCREMENT,Mbno Text(255),Msg Memo,Report int)")))
            return false;
        db.configureServices([this](CLocalDataService &service) {
            service.SmsStarter().SetControl({[](const QString &) { return false; },
                                             [this](const QString &, const QStringList &) {
                                                 ++starts;
                                                 return true;
                                             },
                                             m_home.path()});
        });
        return true;
    }
    // Before each test: the program folder is this one and the outbox is empty.
    bool reset()
    {
        g_process.ProgramDir = m_home.path();
        return servicetest::exec(*outbox, QStringLiteral("delete from OutBox"));
    }
    QStringList rows()
    {
        return servicetest::rows(*outbox, QStringLiteral("select Mbno,Msg,Report from OutBox order by ID"), 0);
    }

    std::unique_ptr<CDbConnection> outbox; // the test's own view of the outbox
    int starts = 0;

private:
    TempHome m_home;
};
