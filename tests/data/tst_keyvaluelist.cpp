// The key-value list that names one record: what the writer makes of keys holding apostrophes,
// semicolons, dates and numbers, that the reader gives the same values back, how the reader takes
// lists written before apostrophes were doubled, and the literals and select made from a list.
#include "data/KeyValueList.h"

#include <QTest>

// Checks the text form of a record's key values in both directions, and the SQL built from it. The
// writer takes a type number and a value at a time and decides on quoting; the reader splits the
// list again without knowing the types. Each table of rows feeds the test function of the same
// name, and the last test carries values read from a list on into literals and a select.
Q_DECLARE_METATYPE(QList<int>)

class TestKeyValueList : public QObject {
    Q_OBJECT

private slots:
    void writesAndReadsBack_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("list");
        QTest::newRow("number and text") << QList<int>{3, 202} << QStringList{"12", "abc"} << "12;'abc'";
        QTest::newRow("apostrophe") << QList<int>{202} << QStringList{"O'Brien"} << "'O''Brien'";
        QTest::newRow("semicolon") << QList<int>{202, 3} << QStringList{"a;b", "7"} << "'a;b';7";
        // The value x'; becomes 'x'';' and a lone apostrophe becomes ''''. A doubled apostrophe
        // does not close the text, so the semicolon after it still belongs to the value.
        QTest::newRow("quote then semicolon") << QList<int>{202, 202} << QStringList{"x';", "'"}
                                              << "'x'';';''''";
        QTest::newRow("date") << QList<int>{135} << QStringList{"2024-03-05 13:45:10"}
                              << "'2024-03-05 13:45:10'";
        QTest::newRow("float") << QList<int>{5} << QStringList{"12.750000"} << "12.750000";
        // The separator is written even for an empty value, so later values stay matched to their
        // key columns.
        QTest::newRow("empty number keeps its place") << QList<int>{3, 202} << QStringList{"", "z"} << ";'z'";
        // A value that does not parse as a number is quoted even under a number type, so it stays
        // a text and cannot become part of a condition.
        QTest::newRow("number that is no number") << QList<int>{3} << QStringList{"1 or 1=1"}
                                                  << "'1 or 1=1'";
        QTest::newRow("binary adds nothing") << QList<int>{205, 3} << QStringList{"x", "4"} << "4";
        QTest::newRow("long text") << QList<int>{203} << QStringList{QString(3000, u'长') + "'"}
                                   << "'" + QString(3000, u'长') + "'''";
    }

    void writesAndReadsBack()
    {
        QFETCH(QList<int>, types);
        QFETCH(QStringList, values);
        QFETCH(QString, list);
        KeyValueListWriter writer;
        QStringList kept;
        // Add returns false for a value it leaves out, such as the binary one, and that value must
        // not be expected back.
        for (int i = 0; i < types.size(); ++i)
            if (writer.Add(types.at(i), values.at(i)))
                kept.append(values.at(i));
        QCOMPARE(writer.Text(), list);
        QStringList read;
        for (const KeyListValue &value : ReadKeyValueList(list))
            read.append(value.text);
        QCOMPARE(read, kept);
    }

    void readsOlderLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("values");
        // An apostrophe followed by neither another one nor a separator is taken as part of the
        // text.
        QTest::newRow("apostrophe not doubled") << "'O'Brien';5" << QStringList{"O'Brien", "5"};
        QTest::newRow("bare text") << "O'Brien" << QStringList{"O'Brien"};
        // Blanks outside the apostrophes are dropped, those inside are kept.
        QTest::newRow("blanks around") << " 5 ; 'a b' " << QStringList{"5", "a b"};
        QTest::newRow("unclosed") << "'abc" << QStringList{"abc"};
    }

    void readsOlderLists()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, values);
        QStringList read;
        for (const KeyListValue &value : ReadKeyValueList(list))
            read.append(value.text);
        QCOMPARE(read, values);
    }

    void emptyLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("empty");
        for (const char *list : {"", "''", ";", "'';''", " ; "})
            QTest::newRow(list) << QString::fromLatin1(list) << 1;
        // Not empty: '''' holds one apostrophe, ';' one semicolon, and 0 is a value like any
        // other.
        for (const char *list : {"5;", "''''", "';'", "0"})
            QTest::newRow(list) << QString::fromLatin1(list) << 0;
    }

    void emptyLists()
    {
        QFETCH(QString, list);
        QFETCH(int, empty);
        QCOMPARE(IsEmptyKeyList(list), empty);
    }

    void literalsAndSelect()
    {
        const QList<KeyListValue> values = ReadKeyValueList("'O''Brien';7;'7';x");
        QCOMPARE(KeyValueLiteral(202, values.at(0)), QStringLiteral("'O''Brien'"));
        QCOMPARE(KeyValueLiteral(3, values.at(1)), QStringLiteral("7"));
        // The column type outweighs the quoting in the list: a quoted 7 turns bare for a number,
        // and a bare 7 is quoted for a text.
        QCOMPARE(KeyValueLiteral(3, values.at(2)), QStringLiteral("7"));
        QCOMPARE(KeyValueLiteral(202, values.at(1)), QStringLiteral("'7'"));
        // With -1 as the type, the value keeps the quotes it had in the list.
        QCOMPARE(KeyValueLiteral(-1, values.at(2)), QStringLiteral("'7'"));
        QCOMPARE(KeyValueLiteral(3, values.at(3)), QStringLiteral("'x'"));
        // The semicolon inside the quotes does not split the value. Nothing follows the last
        // separator, so Day gets no condition.
        QCOMPARE(BuildKeySelectSql("T", "ID;Name;Day", "7;'a;''b';"),
                 QStringLiteral("select * from T where ID=7 and Name='a;''b'"));
        // A quoted empty text is a value, unlike the bare empty one above, and is compared with.
        QCOMPARE(BuildKeySelectSql("T", "ID;Name", "7;''"),
                 QStringLiteral("select * from T where ID=7 and Name=''"));
    }
};

QTEST_APPLESS_MAIN(TestKeyValueList)
#include "tst_keyvaluelist.moc"
