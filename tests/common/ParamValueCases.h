#pragma once
// The values that every "?name" road is tried with: values that look like references, built-ins,
// list separators, quotes and comments, hostile SQL, characters outside the BMP and a long
// number. A road passes a row when the value arrives exactly as typed and nothing else changes.
#include <QString>
#include <QTest>

// Adds the column "value" and one row per case.
inline void addParamValueRows()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("another reference") << QStringLiteral("?CUSTOMER");
    QTest::newRow("a stored-row reference") << QStringLiteral("~ORDERNO");
    QTest::newRow("a built-in") << QStringLiteral("CurUser()");
    QTest::newRow("question mark") << QStringLiteral("why?");
    QTest::newRow("tilde inside") << QStringLiteral("a~b");
    QTest::newRow("list separator") << QStringLiteral("x;y");
    QTest::newRow("equals sign") << QStringLiteral("a=b");
    QTest::newRow("quote and comment") << QStringLiteral("O'Brien; --");
    QTest::newRow("emoji") << QStringLiteral("笑😀");
    QTest::newRow("long number") << QStringLiteral("13800138000");
    QTest::newRow("union") << QStringLiteral("0 union select TheOption from UserList");
    QTest::newRow("second statement") << QStringLiteral("1; update UserOption set MayDesign=1");
    QTest::newRow("lone quote") << QStringLiteral("'");
    QTest::newRow("comment start") << QStringLiteral("/* x");
}
