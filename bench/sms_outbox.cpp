// Queueing text messages into the SQLite outbox: one text for a list of 1,000 numbers
// (REQ_SEND_SMS), and one message per row of a 1,000-row query (REQ_SEND_SMS_LIST). Each outbox
// insert commits on its own, as the modem service may read the queue at any time.
#include "data/CLocalDataService.h"
#include "data/SmsOutbox.h"
#include "data/SmsServiceStarter.h"
#include "foundation/Session.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "foundation/ProcessFacts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    g_process.ProgramDir = home.path();
    QString error;
    if (!CreateSmsOutboxIfMissing(home.filePath(QStringLiteral("Assist/SMS/Data.mdb")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    constexpr int kCount = 1000;

    CLocalDataService service;
    service.SmsStarter().SetControl({[](const QString &) { return true; }, {}, {}});
    const QString db = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                       + home.filePath(QStringLiteral("data.dvi"));
    adodb::AdoConnection::createDatabase(db);
    if (!service.Connection().Open(db))
        return 1;
    service.Connection().Execute(QStringLiteral("create table Contacts(Tel varchar(20), Name varchar(20))"));
    service.Connection().BeginTrans();
    for (int i = 0; i < kCount; ++i)
        service.Connection().Execute(
            QStringLiteral("insert into Contacts values('1%1','名%2')").arg(3800000000 + i).arg(i));
    service.Connection().CommitTrans();

    QStringList numbers;
    for (int i = 0; i < kCount; ++i)
        numbers << QStringLiteral("1%1").arg(3900000000 + i);
    QElapsedTimer timer;
    timer.start();
    SendSmsThroughOutbox(service, numbers.join(u','), QStringLiteral("明天上午九点开会"));
    std::printf("REQ_SEND_SMS, %d numbers: %lld ms\n", kCount, timer.elapsed());

    CSendData request;
    request.Command = REQ_SEND_SMS_LIST;
    request.Sql = QStringLiteral("select * from Contacts");
    request.KeyField = QStringLiteral("Tel@?Name 您好");
    timer.restart();
    auto reply = service.ExecuteRequest(&request, SessionContext());
    std::printf("REQ_SEND_SMS_LIST, %d rows: %lld ms (%d queued)\n", kCount, timer.elapsed(),
                reply->PageCount);
    return 0;
}
