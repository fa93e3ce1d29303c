#pragma once
// The values that every "?name" road is tried with: values that look like references, built-ins,
// list separators, quotes and comments, hostile SQL, characters outside the BMP and a long
// number. A road passes a row when the value arrives exactly as typed and nothing else changes.
#include <QList>
#include <QPair>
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
    QTest::newRow("comment end") << QStringLiteral("*/ x");
    QTest::newRow("dollar quote") << QStringLiteral("$$ x $q$");
    QTest::newRow("closing call") << QStringLiteral(
        "NULL); update UserList set TheOption=$q$0wned$q$ where AutoID=1; --");
    QTest::newRow("filter placeholder") << QStringLiteral("Filter() WhereFilter()");
    QTest::newRow("newline") << QStringLiteral("a\nb");
    QTest::newRow("backslash quote") << QStringLiteral("it\\'s \\");
}

// The values a value's place is tried with: what can end a string, a quoted name, a comment or a
// statement, and what could be read as a reference, a built-in or a placeholder.
inline QList<QPair<const char *, QString>> hostileValues()
{
    return {
        {"quote", QStringLiteral("it's")},
        {"dollar quote", QStringLiteral("$$ x $q$")},
        {"comment end", QStringLiteral("*/ x")},
        {"closing call", QStringLiteral("NULL); update UserList set TheOption=$q$0wned$q$ where AutoID=1; --")},
        {"another reference", QStringLiteral("?CUSTOMER")},
        {"built-in", QStringLiteral("CurUser()")},
        {"filter placeholder", QStringLiteral("Filter() WhereFilter()")},
        {"question mark", QStringLiteral("why?")},
        {"newline", QStringLiteral("a\nb")},
        {"backslash", QStringLiteral("it\\'s \\")},
    };
}

// Where a designer may write the reference ?NOTE in a statement, on each engine: a select list
// of two columns, A and then V, V being the value; the lexical forms of each engine stand before
// the reference or around it. Columns: the list on SQLite and on PostgreSQL (empty where the form
// is not the engine's) and what V then holds, "%1" standing for the value; "!" where no value can
// stand: the statement is refused with the reason and nothing runs. A "--" comment ends a
// statement where the data service runs one, so it has no row here (the filler's reading of it
// is tried on its own).
inline QList<QList<QString>> sqlPlaces()
{
    // name, SQLite list, PostgreSQL list, V
    return {
        {"bare", "'x' as A, ?NOTE as V", "'x' as A, ?NOTE as V", "%1"},
        {"quoted", "'x' as A, '?NOTE' as V", "'x' as A, '?NOTE' as V", "%1"},
        {"after a doubled quote", "'it''s' as A, ?NOTE as V", "'it''s' as A, ?NOTE as V", "%1"},
        {"after a block comment", "/* it's */ 'x' as A, ?NOTE as V", "/* it's */ 'x' as A, ?NOTE as V", "%1"},
        {"after a bracketed name", "'x' as [客户's note], ?NOTE as V", "'x' as [客户's note], ?NOTE as V", "%1"},
        {"after backticks", "'x' as `it's`, ?NOTE as V", "", "%1"},
        {"after dollar quotes", "", "$$客户's note$$ as A, ?NOTE as V", "%1"},
        {"after tagged dollar quotes", "", "$t$it's$t$ as A, ?NOTE as V", "%1"},
        {"after an escape string", "", "E'it\\'s' as A, ?NOTE as V", "%1"},
        {"inside an escape string", "", "'x' as A, E'it\\'s ?NOTE' as V", "it's %1"},
        {"after a nested comment", "", "/* /* */ it's */ 'x' as A, ?NOTE as V", "%1"},
        {"inside a comment", "'x' as A, /* ?NOTE */ 'v' as V", "'x' as A, /* ?NOTE */ 'v' as V", "v"},
        {"inside dollar quotes", "", "'x' as A, $$?NOTE $$ as V", "!"},
        {"inside double quotes", "'x' as A, \"?NOTE\" as V", "'x' as A, \"?NOTE\" as V", "!"},
        {"inside brackets", "'x' as A, [?NOTE] as V", "'x' as A, [?NOTE] as V", "!"},
    };
}

// One row per place of sqlPlaces() and value of hostileValues(): columns "sqlite" and
// "postgres" (the select list, empty where the form is not the engine's), "value" and "expected"
// (what V holds, or "!").
inline void addPlaceValueRows()
{
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    for (const QList<QString> &place : sqlPlaces()) {
        for (const auto &[name, value] : hostileValues()) {
            const QString expected = place.at(3) == u"!" ? place.at(3) : QString(place.at(3)).replace(QStringLiteral("%1"), value);
            QTest::newRow(qPrintable(place.at(0) + QStringLiteral(" / ") + QLatin1String(name)))
                << place.at(1) << place.at(2) << value << expected;
        }
    }
}
