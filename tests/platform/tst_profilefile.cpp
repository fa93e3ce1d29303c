/*
 * Checks reading and writing of ini files through the Windows-style profile functions. The tests
 * share one temporary directory, which is removed with the test object. Reading tests overwrite
 * the same system.ini with exact bytes, while each writing test starts from a file name of its own
 * that does not exist yet.
 */
#include "platform/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProfileFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("system.ini")); }

    // Writes the bytes untranslated, so the caller decides encoding and line ends. QFile closes on
    // return, which flushes the content before the profile functions open the file.
    void writeRaw(const QByteArray &bytes)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("buffer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "BaseSet" << "Server" << 100 << "10.0.0.5";
        QTest::newRow("case-insensitive") << "baseset" << "SERVER" << 100 << "10.0.0.5";
        QTest::newRow("blanks trimmed") << "BaseSet" << "Port" << 100 << "3588abc";
        // The quotes go but the blank before the closing one stays; unquoted, it would be trimmed
        // as in the Port row.
        QTest::newRow("quotes removed") << "BaseSet" << "Quoted" << 100 << "a b ";
        // The buffer size counts the terminating null, so 5 leaves room for four characters of
        // abcdefgh.
        QTest::newRow("cut to buffer") << "BaseSet" << "Long" << 5 << "abcd";
        QTest::newRow("absent key gives default") << "BaseSet" << "Nope" << 100 << "dflt";
        QTest::newRow("other section") << "Other" << "Server" << 100 << "second";
        QTest::newRow("chinese") << "BaseSet" << "AutoBackUp" << 100 << "是";
        QTest::newRow("comment ignored") << "BaseSet" << ";Server" << 100 << "dflt";
    }
    void reading()
    {
        // Runs again for each data row. There is no byte order mark, and the three escaped bytes
        // are the UTF-8 form of the single character the "chinese" row expects.
        writeRaw("; comment\r\n[BaseSet]\r\nServer=10.0.0.5\r\n  Port =  3588abc  \r\n"
                 "Quoted=\"a b \"\r\nLong=abcdefgh\r\nAutoBackUp=\xE6\x98\xAF\r\n\r\n"
                 "[Other]\r\nServer=second\r\n");
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, buffer);
        QFETCH(QString, expected);
        QCOMPARE(GetPrivateProfileString(section, key, QStringLiteral("dflt"), buffer, ini()),
                 expected);
    }

    void missingFileReadsDefault()
    {
        QCOMPARE(GetPrivateProfileString("S", "K", "", 100, dir.filePath("none.ini")), QString());
        QCOMPARE(GetPrivateProfileInt("S", "K", 7, dir.filePath("none.ini")), 7);
    }

    void writeCreatesFileAndSection()
    {
        const QString file = dir.filePath(QStringLiteral("new.ini"));
        QVERIFY(WritePrivateProfileString("BaseSet", "NetSign", "1", file));
        QVERIFY(WritePrivateProfileString("BaseSet", "Port", "3588", file));
        QVERIFY(WritePrivateProfileString("Second", "A", "x", file));
        QVERIFY(WritePrivateProfileString("baseset", "netsign", "0", file)); // replaces in place
        QCOMPARE(GetPrivateProfileString("BaseSet", "NetSign", "", 100, file), QStringLiteral("0"));
        QCOMPARE(GetPrivateProfileInt("BaseSet", "Port", 0, file), 3588);
        // The lower-case write above matched the existing key: the list keeps the first spelling
        // and order, with no third entry.
        QCOMPARE(GetPrivateProfileKeys("BaseSet", file), QStringList({"NetSign", "Port"}));
        QCOMPARE(GetPrivateProfileString("Second", "A", "", 100, file), QStringLiteral("x"));

        QVERIFY(WritePrivateProfileString("BaseSet", "Port", QString(), file)); // null removes
        QCOMPARE(GetPrivateProfileKeys("BaseSet", file), QStringList({"NetSign"}));
        // A null key removes the whole section, so the read below falls back to its default.
        QVERIFY(WritePrivateProfileString("Second", QString(), QString(), file));
        QCOMPARE(GetPrivateProfileString("Second", "A", "gone", 100, file), QStringLiteral("gone"));
    }

    // A value is one line: its line breaks cannot end the entry and add keys of their own.
    void lineBreaksInValueStayInTheEntry()
    {
        const QString file = dir.filePath(QStringLiteral("breaks.ini"));
        // Each break becomes one space, and the pair \r\n counts as a single break, giving "a
        // Password=x y z".
        QVERIFY(WritePrivateProfileString("BaseSet", "Server", "a\r\nPassword=x\ny\rz", file));
        QCOMPARE(GetPrivateProfileKeys("BaseSet", file), QStringList({"Server"}));
        QCOMPARE(GetPrivateProfileString("BaseSet", "Server", "", 100, file),
                 QStringLiteral("a Password=x y z"));
    }

    void readsUtf16File()
    {
        QByteArray bytes("\xFF\xFE");
        const QString text = QStringLiteral("[BaseSet]\r\nCompanyName=公司\r\n");
        // The length is passed explicitly because ASCII characters in UTF-16 contain zero bytes,
        // which would end a C string. size() counts 16-bit units, hence the factor of two.
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        writeRaw(bytes);
        QCOMPARE(GetPrivateProfileString("BaseSet", "CompanyName", "", 100, ini()),
                 QStringLiteral("公司"));
    }
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
