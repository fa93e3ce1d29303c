// Values of connection strings.
#include "admin/core/ConnStringValue.h"

#include <QTest>

// Pins down how one value is read from, and replaced in, a semicolon-separated connection string.
// Both directions match the key without regard to case. Reading gives an empty text for a missing
// key, and replacing then leaves the string as it was.
class TestConnStringValue : public QObject {
    Q_OBJECT
private slots:
    void get_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // One string serves four rows. Only the first = of a part divides it, so Password=a=b
        // gives the value a=b, and the blank in "Data source =x" belongs to the name.
        const QString s = QStringLiteral("Provider=SQLOLEDB.1;Password=a=b;User ID=sa;Initial Catalog=lumo;Data source =x");
        QTest::newRow("case-insensitive") << s << QStringLiteral("initial catalog") << QStringLiteral("lumo");
        QTest::newRow("value keeps further =") << s << QStringLiteral("Password") << QStringLiteral("a=b");
        QTest::newRow("blank before = does not match") << s << QStringLiteral("Data Source") << QString();
        QTest::newRow("absent") << s << QStringLiteral("Port") << QString();
        // The part =x has an empty name, yet asking for an empty key must not return x.
        QTest::newRow("no name") << QStringLiteral("=x;a=1") << QString() << QString();
    }
    void get()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(GetConnStringValue(text, key), value);
    }

    void set_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        // Only the value changes: the name keeps its own lower-case spelling, not that of the key.
        QTest::newRow("middle") << QStringLiteral("Provider=SQLOLEDB;initial catalog=lumo;Data Source=x")
                                << QStringLiteral("Initial Catalog")
                                << QStringLiteral("Provider=SQLOLEDB;initial catalog=master;Data Source=x");
        // The value here ends with the string, not at a semicolon, and none is added.
        QTest::newRow("last") << QStringLiteral("a=1;Initial Catalog=lumo") << QStringLiteral("Initial Catalog")
                              << QStringLiteral("a=1;Initial Catalog=master");
        // A missing key is not appended, and the closing semicolon stays.
        QTest::newRow("absent") << QStringLiteral("a=1;b=2;") << QStringLiteral("Initial Catalog")
                                << QStringLiteral("a=1;b=2;");
        // K matches both parts, but only k=1 becomes k=master.
        QTest::newRow("first match only") << QStringLiteral("k=1;k=2") << QStringLiteral("K")
                                          << QStringLiteral("k=master;k=2");
    }
    void set()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, result);
        QCOMPARE(SetConnStringValue(text, key, QStringLiteral("master")), result);
    }
};

QTEST_GUILESS_MAIN(TestConnStringValue)
#include "tst_connstringvalue.moc"
