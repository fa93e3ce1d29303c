// The login window of the real program, stand-alone and through lumo-server, on SQLite and
// PostgreSQL: a user whose department row is missing, and a login while the database cannot be
// reached (its PostgreSQL database refuses connections and the open ones are ended), are each told
// in one box why, never "用户名或密码不正确!"; a wrong password still is.
#include "admin/digest/CMd5Digest.h"
#include "app/ClientParts.h"
#include "platform/db/AdoConnection.h"
#include "shell/CClientApp.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ClientSetting.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

const QString kWrongPassword = QStringLiteral("用户名或密码不正确!");
const QString kClerkPassword = QStringLiteral("clerk-pw");

} // namespace

class TestLoginRoad : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    std::unique_ptr<TempHome> serverHome;
    std::unique_ptr<ServerProcess> server;
    QString pgDatabase;
    bool postgres = false;

    // The setting's folders, its system database seeded with a clerk of the department "009"
    // that has no UserOption row, and its server; false when the row cannot run here.
    bool prepare(bool network)
    {
        QString connection;
        QString serverConnection;
        bool ready = false;
        clientroad::PrepareSettingDatabase(network, postgres, QStringLiteral("lumo_login"), home, serverHome,
                                           pgDatabase, connection, serverConnection, &ready);
        if (!ready)
            return false;
        const QString seeded = clientroad::SeedDatabase(connection, {
            .statements = {QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('clerk','009','%1')")
                               .arg(CMd5Digest().HexDigest(kClerkPassword))},
        });
        if (!seeded.isEmpty()) {
            QTest::qFail(qPrintable(seeded), __FILE__, __LINE__);
            return false;
        }
        if (network) {
            server = std::make_unique<ServerProcess>();
            if (!server->start(serverConnection, serverHome->path())) {
                QTest::qFail(qPrintable(server->failure()), __FILE__, __LINE__);
                return false;
            }
            g_process.ProgramDir = home->path();
            clientroad::UseLocalServer(server->port());
        }
        return true;
    }

    // A start of the program whose login window, once it lists the users, runs before, is given
    // the user and password and pressed 确定; the window is then left. The boxes it showed.
    QStringList logIn(const QString &user, const QString &password, const std::function<void()> &before = {},
                      const QString &picture = QString())
    {
        ScriptedPrompt prompt;
        bool pressed = false;
        prompt.dialogs.enqueue([&](QObject *dialog) {
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1"));
            auto *users = dialog->findChild<QComboBox *>(QStringLiteral("1002"));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("1003"));
            if (!ok || !users || !edit
                || !QTest::qWaitFor([ok, users] { return ok->isEnabled() && users->count() > 0; }, 30000))
                return 0;
            if (before)
                before();
            users->setEditText(user);
            edit->setText(password);
            ok->click();
            pressed = true;
            // The documentation's picture of the login window with the box it showed.
            if (!picture.isEmpty() && !prompt.boxes.isEmpty())
                clientroad::SaveWindowWithBox(static_cast<QWidget *>(dialog), prompt.boxes.last().caption,
                                              prompt.boxes.last().text, picture);
            return 0;
        });
        InstallClientParts();
        CClientApp app;
        if (app.InitInstance()) {
            app.ExitInstance();
            return {QStringLiteral("<logged in>")};
        }
        StopReconnecting();
        if (!pressed)
            return {QStringLiteral("<the login window did not list the users>")};
        return prompt.texts();
    }

private slots:
    void cleanup()
    {
        StopReconnecting();
        g_nNetSign = 0;
        if (server)
            server->stop();
        server.reset();
        home.reset();
        serverHome.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        pgDatabase.clear();
    }

    void loginSaysWhy_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("engine");
        for (const bool network : {false, true})
            for (const char *engine : {"sqlite", "postgres"})
                QTest::addRow("%s, %s", network ? "network" : "stand-alone", engine) << network
                                                                                    << QString::fromLatin1(engine);
    }

    // A wrong password is told so; the clerk whose department row is missing is told that, in
    // one box, and not that his password is wrong.
    void loginSaysWhy()
    {
        QFETCH(bool, network);
        QFETCH(QString, engine);
        postgres = engine == QLatin1String("postgres");
        if (!prepare(network))
            return;
        QCOMPARE(logIn(QStringLiteral("clerk"), QStringLiteral("wrong")), QStringList{kWrongPassword});
        const QStringList boxes = logIn(QStringLiteral("clerk"), kClerkPassword);
        QVERIFY2(boxes.size() == 1 && boxes.first().contains(QStringLiteral("部门")) && boxes.first().contains(u"009"),
                 qPrintable(boxes.join(u'|')));
    }

    void databaseDownIsNoWrongPassword_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("stand-alone") << false;
        QTest::newRow("network") << true;
    }

    // The PostgreSQL database stops taking connections and its open ones end while the login
    // window is open: the administrator's right password is answered with one box that says the
    // database could not be read.
    void databaseDownIsNoWrongPassword()
    {
        QFETCH(bool, network);
        postgres = true;
        if (!prepare(network))
            return;
        const auto takeDown = [this] {
            adodb::AdoConnection super;
            super.open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(), QStringLiteral("postgres")));
            super.executeBound(QStringLiteral("alter database \"%1\" allow_connections false").arg(pgDatabase), {});
            super.executeBound(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                                              "where datname = '%1'")
                                   .arg(pgDatabase),
                               {});
        };
        const QStringList boxes = logIn(QStringLiteral("管理员"), QStringLiteral("619"), takeDown,
                                        network ? QStringLiteral("login-database-unreachable.png") : QString());
        adodb::AdoConnection super;
        super.open(DbTestEngine::withCatalog(DbTestEngine::superuserConnectionString(), QStringLiteral("postgres")));
        super.executeBound(QStringLiteral("alter database \"%1\" allow_connections true").arg(pgDatabase), {});
        QVERIFY2(boxes.size() == 1 && boxes.first().contains(QStringLiteral("不能读取用户表"))
                     && !boxes.first().contains(kWrongPassword),
                 qPrintable(boxes.join(u'|')));
    }
};

QTEST_MAIN(TestLoginRoad)
#include "tst_loginroad.moc"
