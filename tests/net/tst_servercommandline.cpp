// lumo-server's command line as an administrator meets it: --help (or -h) prints the usage with one
// line per option and exits with 0; a wrong option exits with 2 and says which.
#include "tests/net/ServerProcess.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class TestServerCommandLine : public QObject {
    Q_OBJECT

private slots:
    void help_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("--help") << QStringLiteral("--help");
        QTest::newRow("-h") << QStringLiteral("-h");
    }

    void help()
    {
        QFETCH(QString, argument);
        QString output;
        QCOMPARE(ServerProcess::run({argument}, &output), 0);
        QVERIFY2(output.startsWith(QLatin1String("usage: lumo-server --listen")), qPrintable(output));
        const QStringList lines = output.split(u'\n');
        const QStringList options = {
            QStringLiteral("--listen ADDRESS:PORT"), QStringLiteral("--connect STRING"), QStringLiteral("--home DIR"),
            QStringLiteral("--init"), QStringLiteral("--threads N"), QStringLiteral("--max-request BYTES"),
            QStringLiteral("--read-timeout MS"), QStringLiteral("--max-connections N"),
            QStringLiteral("--max-buffered BYTES"), QStringLiteral("--max-reply-mb MB"),
            QStringLiteral("--session-timeout SECONDS"), QStringLiteral("--session-queue N"),
            QStringLiteral("--stop-wait SECONDS"), QStringLiteral("--max-logins N"),
            QStringLiteral("--time-limit SECONDS"), QStringLiteral("--connect-wait MS"),
            QStringLiteral("--peer-connections N"), QStringLiteral("--upload-quota BYTES"),
            QStringLiteral("--disk-reserve BYTES"), QStringLiteral("--login-delay MS"),
            QStringLiteral("-h, --help"),
        };
        for (const QString &option : options) {
            const QString start = QStringLiteral("  ") + option + u' ';
            const qsizetype count = std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
                return line.startsWith(start) && !line.mid(start.size()).trimmed().isEmpty();
            });
            QVERIFY2(count == 1, qPrintable(option + QStringLiteral(" has no line of its own:\n") + output));
        }
        // The defaults shown are those the server runs with.
        QVERIFY(output.contains(QLatin1String("(127.0.0.1:3588)")));
        QVERIFY(output.contains(QLatin1String("(256)")));
    }

    // --init on SQLite into a home folder that does not exist yet makes the folder; a database
    // that is there already is refused, and the reason is said once.
    void initMakesTheFolderOrSaysWhyOnce()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("srv/lumo"));
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=system.dvi");
        QString output;
        QVERIFY2(ServerProcess::init(connection, home, &output), qPrintable(output));
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/system.dvi")));
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/Assist/SMS/Data.mdb")));

        QVERIFY(!ServerProcess::init(connection, home, &output));
        QCOMPARE(output.count(QStringLiteral("Database already exists")), 1);
        QVERIFY2(output.contains(home + QStringLiteral("/system.dvi")), qPrintable(output));
    }

    // --init with a provider it does not know says which forms a connection string takes.
    void unknownProviderSaysTheForms()
    {
        QTemporaryDir dir;
        QString output;
        QVERIFY(!ServerProcess::init(QStringLiteral("Provider=Oracle;Data Source=x"), dir.path(), &output));
        QVERIFY2(output.contains(QLatin1String("unknown provider in the connection string"))
                     && output.contains(QLatin1String("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>"))
                     && output.contains(QLatin1String("Provider=SQLOLEDB;Data Source=<host>")),
                 qPrintable(output));
    }

    void wrongOption()
    {
        QString output;
        QCOMPARE(ServerProcess::run({QStringLiteral("--hlep")}, &output), 2);
        QVERIFY2(output.startsWith(QLatin1String("lumo-server: unknown or incomplete option \"--hlep\"\nusage:")),
                 qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestServerCommandLine)
#include "tst_servercommandline.moc"
