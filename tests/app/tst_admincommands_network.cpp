// The main frame's administration commands for the administrator in the network setting, on the
// client's own road against a real lumo-server: the login brings the local cache up to the
// server's modules and design-change time, compaction does nothing, backup belongs to the
// server's machine, and the hidden module conversion stores the page text on the server.
#include "app/ClientParts.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/DatabaseBackup.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");

QString value(const QString &connection, const QString &sql)
{
    CDbConnection db;
    CADORecordset rs(&db);
    if (!db.Open(connection) || !rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
        return QStringLiteral("<none>");
    QStringList cells;
    for (int c = 0; c < rs.GetFieldCount(); ++c)
        cells << rs.GetFieldTextAt(c, 0, 1);
    return cells.join(u',');
}

} // namespace

class TestAdminCommandsNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    QString serverValue(const QString &sql)
    {
        return value(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                         + serverHome.file(QStringLiteral("srv.dvi")),
                     sql);
    }

private slots:
    void initTestCase()
    {
        QString output;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &output), qPrintable(output));
        {
            CDbConnection db;
            QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                            + serverHome.file(QStringLiteral("srv.dvi"))));
            QVERIFY(db.Execute(QStringLiteral(
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType,ModifyTime) "
                "values(2,0,'订单',2,0,'2024-03-05 09:00:00')")));
            QVERIFY(db.Execute(QStringLiteral("update System set LastTime='2024-03-05 10:00:00'")));
            auto window = design::Window(QStringLiteral("订单"), 300, 200);
            window->Str3 = QStringLiteral("Orders");
            QVERIFY(clientroad::StoreDesign(db, 2, *window));
            QVERIFY(clientroad::GrantAdministrators(db, 2));
        }
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        WriteSetting(kBaseSet, QStringLiteral("NetSign"), QStringLiteral("1"));
        WriteSetting(kBaseSet, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        WriteSetting(kBaseSet, QStringLiteral("Port"), QString::number(server.port()));
        prompt = std::make_unique<ScriptedPrompt>();
        frame = clientroad::StartAsAdministrator(app, *prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 1);
        QCOMPARE(g_nMayDesign, 1);
    }

    // The first login filled the client's local database, its copy of the server's designs,
    // with the server's module and design-change time.
    void loginFilledTheCache()
    {
        const QString cache = frame->DataGateway().Connection().GetConnectionString();
        QVERIFY(IsAccessConnection(cache));
        QCOMPARE(value(cache, QStringLiteral("select ID,NodeName from model")), QStringLiteral("2,订单"));
        QCOMPARE(value(cache, QStringLiteral("select LastTime,MainWndCaption from System")),
                 QStringLiteral("2024-03-05 10:00:00,") + g_strMainCaption);
    }

    void compactionAndBackupStayOnTheServer()
    {
        prompt->boxes.clear();
        frame->OnCommand(CMainFrame::ID_COMPACT_DATABASE);
        QVERIFY(prompt->boxes.isEmpty());
        frame->OnCommand(CMainFrame::ID_BACKUP_RESTORE);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("网络版数据库备份恢复只能在服务器上进行!")});
    }

    void moduleConversionOnTheServer()
    {
        prompt->boxes.clear();
        QStringList listed;
        clientroad::QueueConversionConfirmation(*prompt, &listed);
        QVERIFY(clientroad::PressModuleConversion(frame));
        QTRY_COMPARE(prompt->texts(), QStringList{QStringLiteral("转换完成")});
        QCOMPARE(listed, QStringList{QStringLiteral("订单")});
        QVERIFY(serverValue(QStringLiteral("select ShowObjectStr from model where ID=2"))
                    .startsWith(QStringLiteral("<div ID='订单'")));
        QCOMPARE(serverValue(QStringLiteral("select InitCtrl from model where ID=2")), QStringLiteral("订单"));
    }

    void cleanupTestCase()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        StopReconnecting();
        QCOMPARE(server.stop(), 0);
    }
};

QTEST_MAIN(TestAdminCommandsNetwork)
#include "tst_admincommands_network.moc"
