/*
 * Checks reading and writing of the profile-style settings file and the conversion of its texts
 * into the program's global variables. The program folder is pointed at a temporary directory
 * before the first test, so the settings path falls inside it. The data-driven tests then rebuild
 * the file through writeIni, call the loader or the wait-time reader, and compare globals or
 * return values. Those globals outlive a single test row, so a test sets the ones whose earlier
 * value matters.
 */
#include "platform/ProfileFile.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "tests/common/TempHome.h"
#include "foundation/ProcessFacts.h"

#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
    TempHome home;

    // Removes the old file before writing, so that a key from an earlier data row cannot stand in
    // for one this row leaves out.
    void writeIni(const QMap<QString, QString> &values)
    {
        QFile::remove(SettingsFilePath());
        for (auto it = values.begin(); it != values.end(); ++it)
            WriteSetting(kBaseSet, it.key(), it.value());
    }

private slots:
    // Qt Test runs initTestCase once before the other slots; the settings path is built from
    // ProgramDir, so it has to be set by then.
    void initTestCase() { g_process.ProgramDir = home.path(); }

    void settingsFileInProgramFolder()
    {
        QCOMPARE(SettingsFilePath(), home.path() + QStringLiteral("/system.ini"));
        // Backslashes turn into forward slashes, and the leading one does not produce a doubled
        // separator after the folder.
        QCOMPARE(ProgramPath(QStringLiteral("\\Res\\MainIcon.ico")),
                 home.path() + QStringLiteral("/Res/MainIcon.ico"));
    }

    void everyKeyAbsentReadsEmpty()
    {
        QFile::remove(SettingsFilePath());
        for (const QString &key : kBaseSetKeys)
            QCOMPARE(ReadSetting(kBaseSet, key), QString());
        QCOMPARE(kBaseSetKeys.size(), 31);
    }

    void loadBaseSettings_data()
    {
        QTest::addColumn<QString>("netSign");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<int>("netAfter");
        QTest::addColumn<int>("portAfter");
        QTest::addColumn<int>("precisionAfter");
        // Null strings mean the key is not written. An absent NetSign turns a previous 1 into 0,
        // unlike an unknown value, which keeps it.
        QTest::newRow("absent") << QString() << 1 << QString() << QString() << 0 << 0 << 0;
        QTest::newRow("network") << "1" << 0 << "3588" << "2" << 1 << 3588 << 2;
        // Numbers are read from their leading digits: 3588abc gives 3588 and 4x gives 4, while
        // text without leading digits gives 0.
        QTest::newRow("zero") << "0" << 1 << "3588abc" << "4x" << 0 << 3588 << 4;
        QTest::newRow("other sign keeps value") << "2" << 0 << "abc" << "" << 0 << 0 << 0;
        QTest::newRow("other sign keeps network") << "yes" << 1 << "80" << "3" << 1 << 80 << 3;
    }
    void loadBaseSettings()
    {
        QFETCH(QString, netSign);
        QFETCH(int, before);
        QFETCH(QString, port);
        QFETCH(QString, precision);
        QMap<QString, QString> values{{"Server", "srv.example"}, {"SecondServer", " 10.1.1.1"}};
        // isNull separates a missing key from an empty value: QString() skips the key, "" writes
        // it empty.
        if (!netSign.isNull())
            values.insert("NetSign", netSign);
        if (!port.isNull())
            values.insert("Port", port);
        if (!precision.isNull())
            values.insert("SoftPrecision", precision);
        writeIni(values);
        g_nNetSign = before;
        LoadBaseSettings();
        QTEST(g_nNetSign, "netAfter");
        QTEST(g_nPort, "portAfter");
        QTEST(g_process.SoftPrecision, "precisionAfter");
        QCOMPARE(g_strServer, QStringLiteral("srv.example"));
        QCOMPARE(g_strSecondServer, QStringLiteral("10.1.1.1")); // profile reads trim blanks
    }

    void replyWait_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("seconds");
        QTest::newRow("absent") << QString() << 300;
        QTest::newRow("set") << "12" << 12;
        QTest::newRow("zero") << "0" << 300;
        QTest::newRow("negative") << "-5" << 300;
        QTest::newRow("not a number") << "long" << 300;
        // Values above one day are cut to 86400 seconds; zero, negative and non-numeric texts fall
        // back to 300.
        QTest::newRow("over a day") << "100000" << 86400;
    }
    void replyWait()
    {
        QFETCH(QString, value);
        writeIni(value.isNull() ? QMap<QString, QString>{} : QMap<QString, QString>{{"ReplyWaitSeconds", value}});
        QTEST(ReadReplyWaitSeconds(), "seconds");
    }

    void longValueCutTo99()
    {
        const QString server(120, QLatin1Char('s'));
        writeIni({{"Server", server}});
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Server")), server.left(99));
        LoadBaseSettings();
        QCOMPARE(g_strServer.size(), 99);
    }

    void otherFile()
    {
        const QString other = home.file(QStringLiteral("other.ini"));
        WriteSetting(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), other);
        QCOMPARE(ReadSetting(QStringLiteral("S"), QStringLiteral("K"), other), QStringLiteral("v"));
        // Without a file argument the read goes to the settings file, where section S was not
        // written.
        QCOMPARE(ReadSetting(QStringLiteral("S"), QStringLiteral("K")), QString());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
