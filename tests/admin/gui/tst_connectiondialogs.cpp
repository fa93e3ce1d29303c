// The server settings and our connection dialog: what each choice writes to system.ini and
// connect.udl, the boxes each layout enables, and the test and OK buttons on a real SQLite file.
#include "admin/CDataLink.h"
#include "admin/CServerSet.h"
#include "admin/core/SystemDatabase.h"
#include "data/ConnectUdl.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/TempHome.h"
#include "platform/db/ConnectionString.h"
#include "foundation/ProcessFacts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

template <typename T = QWidget>
T *child(QObject *dialog, const char *id)
{
    return dialog->findChild<T *>(QString::fromLatin1(id));
}

} // namespace

class TestConnectionDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        g_process.ProgramDir = home->path();
        g_nNetSign = 0;
    }

    // Stand-alone without a new string: Yes writes only NetSign "0"; No keeps the dialog open. The
    // program runs stand-alone on that database already: no restart is asked for.
    void standAloneWithoutLink()
    {
        ScriptedPrompt prompt;
        WriteConnectUdl(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=old.dvi"));
        CServerSet dialog;
        dialog.OnInitDialog();
        QVERIFY(child<QRadioButton>(&dialog, "1013")->isChecked());
        QVERIFY(!child(&dialog, "1010")->isEnabled());
        QVERIFY(child(&dialog, "1001")->isEnabled());
        QVERIFY(child(&dialog, "1001")->toolTip().endsWith(
            QStringLiteral("当前连接字符串为:Provider=Microsoft.Jet.OLEDB.4.0;Data Source=old.dvi")));
        prompt.answers.enqueue(platform::IDNO);
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("NetSign")), QString());
        prompt.answers.enqueue(platform::IDYES);
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("NetSign")), QStringLiteral("0"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Server")), QString());
        QCOMPARE(ReadConnectUdl(),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=old.dvi"));
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("提示"));
        // Stand-alone it was, on the same database: nothing to start again for.
        QCOMPARE(prompt.texts().last(), QStringLiteral("设置连接成功"));
    }

    // The network radio reloads the three boxes from the settings, discarding what was typed;
    // an empty port keeps the dialog open; OK writes the four keys.
    void networkLayout()
    {
        ScriptedPrompt prompt;
        WriteSetting(kBaseSet, QStringLiteral("Server"), QStringLiteral("srv.example"));
        WriteSetting(kBaseSet, QStringLiteral("Port"), QStringLiteral("9000"));
        CServerSet dialog;
        dialog.OnInitDialog();
        child<QLineEdit>(&dialog, "1010")->setText(QStringLiteral("typed"));
        child<QRadioButton>(&dialog, "1014")->click();
        QCOMPARE(child<QLineEdit>(&dialog, "1010")->text(), QStringLiteral("srv.example"));
        QVERIFY(child(&dialog, "1010")->isEnabled());
        QVERIFY(!child(&dialog, "1001")->isEnabled());
        child<QLineEdit>(&dialog, "1012")->clear();
        dialog.OnOK();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("你还没有设置服务器的服务端口")});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        child<QLineEdit>(&dialog, "1012")->setText(QStringLiteral("9100"));
        child<QLineEdit>(&dialog, "1011")->setText(QStringLiteral("backup.example"));
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("NetSign")), QStringLiteral("1"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Port")), QStringLiteral("9100"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("SecondServer")),
                 QStringLiteral("backup.example"));
        QCOMPARE(dialog.Port(), QStringLiteral("9100"));
    }

    // Building a link in our connection dialog stores it in connect.udl on OK.
    void standAloneWithNewLink()
    {
        ScriptedPrompt prompt;
        QVERIFY(CreateAccessDatabase(home->file(QStringLiteral("new.dvi"))));
        prompt.dialogs.enqueue([](QObject *link) {
            child<QLineEdit>(link, "1010")->setText(QStringLiteral("new.dvi"));
            child<QPushButton>(link, "1")->click();
            return static_cast<QDialog *>(link)->result();
        });
        CServerSet dialog;
        dialog.OnInitDialog();
        child<QPushButton>(&dialog, "1001")->click();
        QCOMPARE(dialog.NewConnectionString(),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=new.dvi"));
        dialog.OnOK();
        QCOMPARE(ReadConnectUdl(),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=new.dvi"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("NetSign")), QStringLiteral("0"));
    }

    void dataLinkStrings()
    {
        CDataLink link;
        link.SetServer(QStringLiteral("db.example,5433"));
        link.SetDatabase(QStringLiteral("Stock"));
        link.OnInitDialog();
        QCOMPARE(child<QLineEdit>(&link, "1011")->text(), QStringLiteral("sa"));
        QVERIFY(child<QLineEdit>(&link, "1014")->text().isEmpty());
        child<QLineEdit>(&link, "1014")->setText(QStringLiteral("p;w"));
        QCOMPARE(link.BuildConnectionString(),
                 QStringLiteral("Provider=SQLOLEDB.1;Password=\"p;w\";Persist Security Info=True;"
                                "User ID=sa;Initial Catalog=master;Data Source=db.example,5433"));
        child<QRadioButton>(&link, "1012")->click();
        QCOMPARE(link.LoginMode(), 0);
        QVERIFY(!child(&link, "1011")->isEnabled());
        QCOMPARE(link.BuildConnectionString(),
                 QStringLiteral("Provider=SQLOLEDB;Integrated Security=SSPI;"
                                "Persist Security Info=False;Initial Catalog=master;"
                                "Data Source=db.example,5433"));
        // The database box is locked on request.
        CDataLink locked;
        locked.SetDatabaseLock(1);
        locked.OnInitDialog();
        QVERIFY(!child(&locked, "1015")->isEnabled());
    }

    // Test and OK on a database file: success on a real file, failure (dialog kept open, no
    // string) on a server that does not answer.
    void dataLinkTestAndOk()
    {
        ScriptedPrompt prompt;
        QVERIFY(CreateAccessDatabase(home->file(QStringLiteral("t.dvi"))));
        CDataLink link;
        link.SetEngine(CDataLink::EngineFile);
        link.OnInitDialog();
        child<QLineEdit>(&link, "1010")->setText(QStringLiteral("t.dvi"));
        link.OnTest();
        QCOMPARE(prompt.texts().last(), QStringLiteral("测试连接成功"));

        CDataLink server;
        server.OnInitDialog();
        child<QLineEdit>(&server, "1010")->setText(QStringLiteral("127.0.0.1,1"));
        server.OnTest();
        QCOMPARE(prompt.texts().last(), QStringLiteral("测试连接失败"));
        server.OnOK();
        QCOMPARE(prompt.texts().last(), QStringLiteral("连接失败"));
        QCOMPARE(server.result(), int(QDialog::Rejected));
        QVERIFY(server.ConnectionString().isEmpty());
    }

    // A PostgreSQL server with a login: OK keeps the string, and the stored form names the
    // database entered.
    void dataLinkOnServer()
    {
        POSTGRES_SERVER_OR_END(serverString);
        const adodb::ConnectionParams params = adodb::ParseConnectionString(serverString);
        ScriptedPrompt prompt;
        CDataLink link;
        link.SetDatabase(QStringLiteral("postgres"));
        link.OnInitDialog();
        QString server = params.host;
        if (params.port)
            server += QLatin1Char(',') + QString::number(params.port);
        child<QLineEdit>(&link, "1010")->setText(server);
        child<QLineEdit>(&link, "1011")->setText(params.user);
        child<QLineEdit>(&link, "1014")->setText(params.password);
        link.OnTest();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("测试连接成功")});
        link.OnOK();
        QCOMPARE(link.result(), int(QDialog::Accepted));
        QVERIFY(link.ConnectionString().contains(QStringLiteral("Initial Catalog=master")));
        QVERIFY(link.StoredConnectionString().contains(QStringLiteral("Initial Catalog=postgres")));
    }
};

QTEST_MAIN(TestConnectionDialogs)
#include "tst_connectiondialogs.moc"
