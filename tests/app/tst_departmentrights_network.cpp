// What a department sees and may do on the network client, against a real lumo-server on a
// SQLite system database: the same module tree and refusals as the stand-alone client's, the
// node the administrator makes and its rights row stored on the server.
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "tests/app/DepartmentRights.h"
#include "tests/net/ServerProcess.h"

namespace {

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");

} // namespace

class TestDepartmentRightsNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // The rows of a statement on the server's database.
    QStringList rows(const QString &sql)
    {
        CDbConnection db;
        if (!db.Open(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi")))))
            return {QStringLiteral("<failed>")};
        return departmentrights::TextRows(db, sql);
    }

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        const QString seeded = clientroad::SeedDatabase(
            clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), departmentrights::Seed());
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));
        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(server.port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt ? prompt->texts().join(u'|') : QString()));
        QCOMPARE(g_nNetSign, 1);
    }

    void moduleTree_data() { departmentrights::AddTreeRows(); }
    void moduleTree()
    {
        departmentrights::CheckTreeRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    void openWindowButton_data() { departmentrights::AddOpenButtonRows(); }
    void openWindowButton() { departmentrights::CheckOpenButtonRow(frame, *prompt); }

    // A navigation panel's picture opens a node as the button does.
    void openWindowPicture_data() { departmentrights::AddOpenButtonRows(); }
    void openWindowPicture() { departmentrights::CheckPictureRow(frame, *prompt); }

    void statementButtons_data() { departmentrights::AddStatementButtonRows(); }
    void statementButtons()
    {
        departmentrights::CheckStatementButtonRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    // Every road to a control a right hid, disabled or restricted, and the rights of the window
    // on the spreadsheet import: nothing runs, writes or is exported that the rule forbids.
    void controlRightsOnEveryRoad_data() { departmentrights::AddRoadRows(); }
    void controlRightsOnEveryRoad()
    {
        departmentrights::CheckRoadRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    void panelSaveRefusedOnce()
    {
        departmentrights::CheckPanelSaveRefusal(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    void withoutTheDesignRight_data() { departmentrights::AddRefusalRows(); }
    void withoutTheDesignRight()
    {
        departmentrights::CheckRefusalRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    void cleanupTestCase()
    {
        if (frame) {
            prompt->answers.enqueue(platform::IDYES);
            frame->close();
            app.ExitInstance();
        }
        StopReconnecting();
        g_nNetSign = 0;
        QCOMPARE(server.stop(), 0);
    }
};

QTEST_MAIN(TestDepartmentRightsNetwork)
#include "tst_departmentrights_network.moc"
