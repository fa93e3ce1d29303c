// The connection search at start-up: stored connection, the dump in "SQL" restored into the local
// engine (a real PostgreSQL cluster started by the program on a free port), the data-link road.
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "platform/db/ConnectionString.h"
#include "platform/InterfaceThread.h"
#include "shell/DataLinkDialog.h"
#include "shell/FrameParts.h"
#include "shell/KorvexEngine.h"
#include "shell/StartupConnection.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "foundation/ProcessFacts.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

namespace {

// Collects the status texts the search sends.
class StatusRecorder : public QObject {
public:
    // Filled in order of arrival and shared by the whole class through one recorder, so a test
    // that compares the list exactly has to start from an emptied one.
    QStringList texts;
    // Takes only WM_SETRANGE, whose wParam is turned back into text by TakeStartupText. Returning
    // true marks the event as handled; everything else goes to QObject::event, so normal event
    // handling still works.
    bool event(QEvent *event) override
    {
        if (platform::WindowMessage *message = platform::asWindowMessage(event)) {
            if (message->message() == WM_SETRANGE) {
                texts << TakeStartupText(message->wParam);
                return true;
            }
        }
        return QObject::event(event);
    }
};

// Listening on port 0 lets the system pick an unused port. The server closes when the function
// returns, which releases the number for the engine to bind.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// True when the texts hold the wanted ones in this order (others may come between).
bool inOrder(const QStringList &texts, const QStringList &wanted)
{
    // Index of the next wanted text, moved on only by a match. With texts a, x, b and wanted a, b
    // it goes 1, 1, 2, which equals the size, so the result is true. With b, a it ends at 1 and
    // the result is false. The size test must come before wanted[at], because texts may still
    // follow after the last match.
    int at = 0;
    for (const QString &text : texts)
        if (at < wanted.size() && text == wanted[at])
            ++at;
    return at == wanted.size();
}

// Creates the file or replaces its content, empty by default. A failed QVERIFY here returns from
// this helper only; the calling test is marked as failed but runs on.
void touch(const QString &path, const QByteArray &bytes = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The tests share one home folder, one recorder and the engine settings, and Qt Test runs the
// slots in the order they are declared. Tests that use the SQL folder or run the search therefore
// begin with clearSqlFolder.
class TestStartupConnection : public QObject {
    Q_OBJECT
    TempHome home;
    StatusRecorder recorder;
    QString sqlDir;

    // Puts the search back to its starting point: an empty SQL folder, no stored connection and no
    // recorded texts. A connection left over from an earlier test would be tried first and hide
    // the path under test.
    void clearSqlFolder()
    {
        QDir(sqlDir).removeRecursively();
        QDir().mkpath(sqlDir);
        QFile::remove(ConnectUdlPath());
        recorder.texts.clear();
    }

private slots:
    void initTestCase()
    {
        // The program folder becomes the temporary home, so the search looks for dumps in the SQL
        // folder below it and not in a real installation.
        g_process.ProgramDir = home.path();
        // The engine runs as the postgres user when the tests run as root.
        QFile::setPermissions(home.path(), QFile::permissions(home.path()) | QFile::ExeOther
                                               | QFile::ReadOther | QFile::ExeGroup | QFile::ReadGroup);
        sqlDir = home.file(QStringLiteral("SQL"));
        startupTextTargets().mainWindow = &recorder;
    }

    void cleanupTestCase()
    {
        KorvexEngine::Stop();
        // The recorder is a member of the test object, so the global target must not keep pointing
        // to it after the tests.
        startupTextTargets().mainWindow = nullptr;
    }

    // The name ends at the first underscore, or at the extension if there is none. An underscore
    // at position 0 would give an empty name, so the whole base name stays, and a later underscore
    // is not used instead: "_Stock_Data.mdf" gives "_Stock_Data".
    void databaseNameRules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("first underscore") << "Stock_Data.MDF" << "Stock";
        QTest::newRow("no underscore") << "Stock.mdf" << "Stock";
        QTest::newRow("underscore first") << "_Stock.mdf" << "_Stock";
        QTest::newRow("only first underscore counts") << "_Stock_Data.mdf" << "_Stock_Data";
        QTest::newRow("dump") << "Stock_Data.dump" << "Stock";
    }
    void databaseNameRules()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(DatabaseNameFromFile(file), name);
    }

    void locateNeedsExactlyOneDump()
    {
        clearSqlFolder();
        QString data, log, name, reason;
        QVERIFY(!LocateDatabaseFiles(nullptr, &data, &log, &name, &reason));
        QCOMPARE(reason, QStringLiteral("安装文件夹下的SQL文件夹里没有MDF数据库文件"));
        // An empty file is enough: locating goes by name and number, not by content.
        touch(sqlDir + QStringLiteral("/Stock_Data.dump"));
        QVERIFY(LocateDatabaseFiles(nullptr, &data, &log, &name, &reason));
        QCOMPARE(data, sqlDir + QStringLiteral("/Stock_Data.dump"));
        QCOMPARE(name, QStringLiteral("Stock"));
        // The upper-case extension must count as a dump too; otherwise there would still be
        // exactly one and the call would succeed.
        touch(sqlDir + QStringLiteral("/Other.DUMP"));
        QVERIFY(!LocateDatabaseFiles(nullptr, &data, &log, &name, &reason));
        QCOMPARE(reason, QStringLiteral("安装文件夹下的SQL文件夹里有不止一个MDF文件,无法确认附加哪一个"));
        QDir(sqlDir).removeRecursively();
        QVERIFY(!LocateDatabaseFiles(nullptr, &data, &log, &name, &reason));
        QCOMPARE(reason, QStringLiteral("安装文件夹下的SQL文件夹不存在,找不到要附加的数据库文件"));
    }

    void storedConnectionWins()
    {
        clearSqlFolder();
        touch(sqlDir + QStringLiteral("/Stock_Data.dump"));
        DbTestEngine sqlite(QStringLiteral("sqlite"));
        WriteConnectUdl(sqlite.connectionString());
        ScriptedPrompt prompt;
        QVERIFY(FindDatabaseConnection(nullptr));
        // The exact list shows that the search ends with the stored connection. The dump in the
        // folder would otherwise add texts about database files.
        QCOMPARE(recorder.texts, QStringList({"正在测试连接数据库...", "数据库测试连接成功"}));
        QCOMPARE(ReadConnectUdl(), sqlite.connectionString());
        QVERIFY(prompt.boxes.isEmpty());
    }

    void twoDumpsGoToDataLink()
    {
        clearSqlFolder();
        touch(sqlDir + QStringLiteral("/a.dump"));
        touch(sqlDir + QStringLiteral("/b.dump"));
        ScriptedPrompt prompt;
        int dialogs = 0;
        // Each queued handler answers one dialog, and its return value becomes the dialog's
        // result.
        prompt.dialogs.enqueue([&](QObject *) { ++dialogs; return int(QDialog::Rejected); });
        QVERIFY(!FindDatabaseConnection(nullptr));
        QCOMPARE(dialogs, 1);
        QVERIFY(prompt.boxes.isEmpty()); // cancelled: no message
        QVERIFY(ReadConnectUdl().isEmpty());

        // A chosen string that does not open ends with the message.
        prompt.dialogs.enqueue([&](QObject *dialog) {
            // The folder does not exist, so the database file can neither be opened nor created
            // there.
            dialog->findChild<QLineEdit *>(QStringLiteral("Source"))->setText(home.file("no/such/dir/x.dvi"));
            return int(QDialog::Accepted);
        });
        QVERIFY(!FindDatabaseConnection(nullptr));
        QCOMPARE(prompt.texts(), QStringList{"数据链接失败,系统退出!"});
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("Lumo"));

        // One that opens is stored.
        DbTestEngine sqlite(QStringLiteral("sqlite"));
        // Only the file path is typed into the dialog; the stored string checked below has the
        // provider put in front of it.
        const QString file = adodb::ParseConnectionString(sqlite.connectionString()).file;
        prompt.dialogs.enqueue([&](QObject *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("Source"))->setText(file);
            return int(QDialog::Accepted);
        });
        QVERIFY(FindDatabaseConnection(nullptr));
        QCOMPARE(ReadConnectUdl(), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    }

    // Files found and no engine to serve them: the download window, on the interface thread,
    // before the data-link dialog (cancelled here).
    void downloadWindowWhenNoEngineServesTheFiles()
    {
        clearSqlFolder();
        touch(sqlDir + QStringLiteral("/Stock_Data.dump"));
        const QString noPrograms = home.file(QStringLiteral("nobin"));
        QDir().mkpath(noPrograms);
        // Points the lookup of the engine programs at an empty folder, so none is found even on a
        // machine that has PostgreSQL.
        qputenv("LUMO_PG_BINDIR", noPrograms.toLocal8Bit());
        int shown = 0;
        bool onInterfaceThread = false;
        FrameParts parts;
        parts.engineDownload = [&](QObject *) {
            ++shown;
            onInterfaceThread = platform::IsInterfaceThread();
        };
        SetFrameParts(parts);
        ScriptedPrompt prompt;
        const bool found = FindDatabaseConnection(nullptr);
        // The variable and the frame parts are reset before the first QVERIFY, since a failed
        // check returns at once and would leave them set for later tests. The handler also refers
        // to local variables of this function.
        qunsetenv("LUMO_PG_BINDIR");
        SetFrameParts(FrameParts());
        QVERIFY(!found);
        QCOMPARE(shown, 1);
        QVERIFY(onInterfaceThread);
        QVERIFY(recorder.texts.contains(
            QStringLiteral("本机未安装SQL Server,也没有安装Korvex。请在下载窗口中下载安装Korvex")));
    }

    void engineThatNeverAnswers()
    {
        // Programs that do nothing stand for an engine that is installed but never comes up.
        clearSqlFolder();
        touch(sqlDir + QStringLiteral("/Stock_Data.dump"));
        const QString fake = home.file(QStringLiteral("fakebin"));
        QDir().mkpath(fake);
        for (const QString name : {"pg_ctl", "initdb"}) {
            touch(fake + QLatin1Char('/') + name, "#!/bin/sh\nexit 0\n");
            // The scripts need the execute right to be started and the read right for the shell;
            // "other" gets both for the case where the engine runs as a different user.
            QFile::setPermissions(fake + QLatin1Char('/') + name, QFile::ReadOwner | QFile::ExeOwner
                                                                     | QFile::ReadOther | QFile::ExeOther);
        }
        qputenv("LUMO_PG_BINDIR", fake.toLocal8Bit());
        // A free port keeps the check from reaching a PostgreSQL server that already runs on this
        // machine.
        KorvexEngine::SetPort(freePort());
        // Short waits keep the six checks quick.
        KorvexEngine::SetWaitMs(10);
        ScriptedPrompt prompt;
        const bool found = FindDatabaseConnection(nullptr);
        qunsetenv("LUMO_PG_BINDIR");
        QVERIFY(!found);
        QCOMPARE(prompt.texts(), QStringList{"请先启动Korvex数据库引擎,在引擎启动后再启动本软件"});
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("提示"));
        // The filter keeps just the numbered checks, so the comparison proves exactly six, from 0
        // to 5, before the search gives up.
        QCOMPARE(recorder.texts.filter(QStringLiteral("次检查Korvex是否启动")),
                 QStringList({"第0次检查Korvex是否启动", "第1次检查Korvex是否启动", "第2次检查Korvex是否启动",
                              "第3次检查Korvex是否启动", "第4次检查Korvex是否启动", "第5次检查Korvex是否启动"}));
        // An installed engine that does not answer ends the search; it does not go on to look for
        // SQL Server.
        QVERIFY(!recorder.texts.contains(QStringLiteral("正在检查本机是否安装了SQL Server")));
        QVERIFY(ReadConnectUdl().isEmpty());
    }

    void restoresDumpIntoStartedEngine()
    {
        if (!KorvexEngine::IsInstalled())
            END_FOR_DATABASE(true, QStringLiteral("the PostgreSQL server programs are not installed "
                                                  "(scripts/install-deps.sh installs them)"));
        DbTestEngine source(QStringLiteral("postgres"));
        ENGINE_OR_END(source);
        {
            CDbConnection db;
            QVERIFY(db.Open(source.connectionString()));
            QVERIFY(db.Execute(QStringLiteral("create table Goods(ID int primary key, Name varchar(20))")));
            QVERIFY(db.Execute(QStringLiteral("insert into Goods values(1,'螺丝')")));
        }
        // Must come before the dump is written, because it empties the folder that receives it.
        clearSqlFolder();
        const adodb::ConnectionParams params = adodb::ParseConnectionString(source.connectionString());
        QVERIFY(KorvexEngine::Dump(params.host, params.port, params.user, params.password,
                                   params.database, sqlDir + QStringLiteral("/Stock_Data.dump")));

        // The engine under test gets a port of its own, apart from the source server; the same
        // port must appear in the stored string.
        KorvexEngine::SetPort(freePort());
        KorvexEngine::SetWaitMs(1500);
        ScriptedPrompt prompt;
        QVERIFY(FindDatabaseConnection(nullptr));
        QVERIFY2(prompt.boxes.isEmpty(), qPrintable(prompt.texts().join('\n')));
        // Compared by order only, since the number of checks depends on how fast the engine
        // starts.
        QVERIFY2(inOrder(recorder.texts,
                         {"正在确定数据库文件是否存在且正确...", "正在确认是否安装了Korvex",
                          "正在确认Korvex是否启动", "正在启动Korvex...", "正在等待Korvex完成启动",
                          "第0次检查Korvex是否启动", "Korvex已经启动", "正在附加数据库",
                          "SQL引擎附加数据库成功"}),
                 qPrintable(recorder.texts.join('\n')));
        const QString stored = ReadConnectUdl();
        // The catalog is Stock, taken from the file name Stock_Data.dump and not from the name of
        // the source database.
        QCOMPARE(stored, QStringLiteral("Provider=SQLOLEDB.1;Password=619;Persist Security Info=True;"
                                        "User ID=sa;Initial Catalog=Stock;Data Source=127.0.0.1,%1")
                             .arg(KorvexEngine::Port()));
        // The stored string contains a password, so neither group nor others may read the file.
        QCOMPARE(QFile::permissions(ConnectUdlPath()) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        {
            CDbConnection db;
            QVERIFY(db.Open(stored));
            CADORecordset rows(&db);
            QVERIFY(rows.OpenQuery(QStringLiteral("select Name from Goods where ID=1")));
            QCOMPARE(rows.GetRecordCount(), 1);
        }

        // The engine is running and the database exists: stored again without a restore.
        QFile::remove(ConnectUdlPath());
        recorder.texts.clear();
        QVERIFY(FindDatabaseConnection(nullptr));
        QCOMPARE(ReadConnectUdl(), stored);
        QVERIFY(!recorder.texts.contains(QStringLiteral("正在启动Korvex...")));
        QVERIFY(!recorder.texts.contains(QStringLiteral("SQL引擎附加数据库成功")));

        // A dump that does not restore leaves no database behind and stores nothing.
        clearSqlFolder();
        // By the naming rule this dump would become the database Broken.
        touch(sqlDir + QStringLiteral("/Broken_1.dump"), "not a dump");
        QVERIFY(!FindDatabaseConnection(nullptr));
        QVERIFY(recorder.texts.contains(QStringLiteral("SQL引擎附加数据库失败")));
        QVERIFY(ReadConnectUdl().isEmpty());
        CDbConnection master;
        QVERIFY(master.Open(KorvexEngine::MasterConnectionString()));
        QVERIFY(!DatabaseExists(master, QStringLiteral("Broken")));
        // The failed restore must leave the database restored earlier in place.
        QVERIFY(DatabaseExists(master, QStringLiteral("Stock")));
    }
};

QTEST_MAIN(TestStartupConnection)
#include "tst_startupconnection.moc"
