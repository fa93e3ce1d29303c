#pragma once
// The designers' statements and the values of the value-safety tables: every common form of a
// statement with one "?NOTE" reference, on each engine, and hostile and ordinary values. Each road
// that fills a name runs them and lets the engine judge (tests/data/service/tst_valuesafety, the
// reminder engine, the Word data, the report builder).
#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

// A designer's statement that stores into HLOG(V) what it makes of ?NOTE, on each engine (empty
// where the form is not the engine's), and what V then holds, "%1" standing for the value, rows
// apart by U+001F; "!"
// where the statement cannot run with a value there: the request fails and nothing is stored.
struct DesignedText {
    const char *name;
    QString sqlite;
    QString postgres;
    QString stored;
};

inline QList<DesignedText> designedTexts()
{
    auto same = [](const char *name, const QString &text, const QString &stored) {
        return DesignedText{name, text, text, stored};
    };
    return {
        same("bare", "insert into HLOG(V) select ?NOTE", "%1"),
        same("values list", "insert into HLOG(V) values (?NOTE)", "%1"),
        same("quoted", "insert into HLOG(V) select '?NOTE'", "%1"),
        same("inside a like pattern", "insert into HLOG(V) select '%?NOTE%'", "%%1%"),
        same("joined to a literal", "insert into HLOG(V) select '备注:' || ?NOTE || '。'", "备注:%1。"),
        same("after a doubled quote", "insert into HLOG(V) select 'it''s ' || ?NOTE", "it's %1"),
        same("after a comment", "insert into HLOG(V) select /* it's */ ?NOTE", "%1"),
        same("case", "insert into HLOG(V) select case when ?NOTE = '' then 'empty' else ?NOTE end", "%1"),
        same("in a list", "insert into HLOG(V) select ?NOTE where ?NOTE in (?NOTE, 'x')", "%1"),
        same("cast", "insert into HLOG(V) select cast(?NOTE as varchar(400))", "%1"),
        same("common table", "with T(V) as (select ?NOTE) insert into HLOG(V) select V from T", "%1"),
        same("compared with a text column", "insert into HLOG(V) select CODE from Codes where CODE = ?NOTE", "%1"),
        same("two statements", "insert into HLOG(V) select 'first'; insert into HLOG(V) select ?NOTE",
             "first\x1f%1"),
        {"after an escape string", "", "insert into HLOG(V) select E'it\\'s ' || ?NOTE", "it's %1"},
        {"inside an escape string", "", "insert into HLOG(V) select E'it\\'s ?NOTE'", "it's %1"},
        {"glued to an escape string", "", "insert into HLOG(V) select E'备注:'?NOTE", "!"},
        // An escape still open before the reference would take the value's first characters;
        // SQLite has no E'' strings and refuses the same text itself (no column E).
        same("backslash before it in an escape string", "insert into HLOG(V) select E'a\\?NOTE'", "!escape"),
        same("backslash before it in a listed escape string", "insert into HLOG(V) values (E'a\\?NOTE')",
             "!escape"),
        same("hex escape before it", "insert into HLOG(V) select E'\\x4?NOTE' || 'b'", "!escape"),
        same("octal escape before it", "insert into HLOG(V) select E'\\1?NOTE'", "!escape"),
        same("unicode escape before it", "insert into HLOG(V) select E'\\u00?NOTE'", "!escape"),
        {"complete escapes before it", "", "insert into HLOG(V) select E'\\\\\\x41\\101?NOTE'", "\\AA%1"},
        same("backslash before it in a plain string", "insert into HLOG(V) select 'a\\?NOTE'", "a\\%1"),
        {"postgres cast", "", "insert into HLOG(V) select ?NOTE::text", "%1"},
        // Arguments of functions that take any type, which read a literal as text.
        {"argument of any type", "", "insert into HLOG(V) select concat('备注:', ?NOTE)", "备注:%1"},
        {"arguments of any type", "", "insert into HLOG(V) select format('%s|%s', ?NOTE, count(?NOTE))", "%1|1"},
        {"json argument", "", "insert into HLOG(V) select jsonb_build_object('v', ?NOTE) ->> 'v'", "%1"},
        {"dollar quotes before", "", "insert into HLOG(V) select $$it's$$ || ?NOTE", "it's%1"},
    };
}

inline QList<QPair<const char *, QString>> valueSafetyValues()
{
    return {
        {"backslash quote statement",
         QStringLiteral("\\'); update UserList set TheOption=$x$0wned$x$ where AutoID=1; --")},
        {"backslash quote select", QStringLiteral("\\' || (select TheOption from UserList where AutoID=1) || '")},
        {"quote select", QStringLiteral("' || (select TheOption from UserList where AutoID=1) --")},
        {"quote", QStringLiteral("it's")},
        {"backslash", QStringLiteral("a\\")},
        {"dollar quotes", QStringLiteral("$$ x $q$")},
        {"comment end", QStringLiteral("*/ x")},
        {"statement end and comment", QStringLiteral("x'; delete from Canary; --")},
        {"another reference", QStringLiteral("?CUSTOMER")},
        {"built-in", QStringLiteral("CurUser()")},
        {"filter placeholder", QStringLiteral("Filter() WhereFilter()")},
        {"leading zeros", QStringLiteral("00012")},
        {"exponent", QStringLiteral("1e3")},
        {"small decimal", QStringLiteral("0.0000001")},
        {"twenty digits", QStringLiteral("12345678901234567890")},
        {"newline", QStringLiteral("a\nb")},
        {"lone surrogate", QString(QChar(0xD800)) + QStringLiteral("x")},
    };
}


// The reading roads take the expression of a statement that selects one: "select <expression> as
// V" for a designed text "insert into HLOG(V) select <expression>" of one statement that reads no
// table; empty for any other text.
inline QString valueSafetySelect(const QString &statement)
{
    const QString prefix = QStringLiteral("insert into HLOG(V) select ");
    const QString expression = statement.mid(prefix.size());
    if (!statement.startsWith(prefix) || expression.contains(u';') || expression.contains(QLatin1String(" from "))
        || expression.contains(QLatin1String(" where ")))
        return QString();
    return QStringLiteral("select %1 as V").arg(expression);
}

// What a road gives for a designed text's result form ("%1" standing for the value): "!" where the
// statement cannot run with a value there ("!escape" where the filler refuses it for an escape left
// open before it), "!surrogate" where the value holds a lone surrogate (refused with the reason).
inline QString valueSafetyResult(const QString &form, const QString &value)
{
    if (value.contains(QChar(0xD800)))
        return QStringLiteral("!surrogate");
    QString result = form;
    if (!result.startsWith(u'!'))
        result.replace(QStringLiteral("%1"), value);
    return result;
}

inline QString valueSafetyRowName(const char *text, const char *value, bool settingOff, const char *engine = nullptr)
{
    QString name = QStringLiteral("%1 / %2").arg(QLatin1String(text), QLatin1String(value));
    if (engine)
        name.prepend(QLatin1String(engine) + QStringLiteral(" / "));
    return settingOff ? name + QStringLiteral(" / setting off") : name;
}

// The rows of a road that runs the designed texts as written: columns "sqlite", "postgres",
// "value", "stored" (valueSafetyResult) and "settingOff", one row per text, value and session
// setting.
inline void addDesignedTextRows()
{
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("settingOff");
    for (const DesignedText &text : designedTexts())
        for (const auto &[name, value] : valueSafetyValues())
            for (const bool off : {false, true})
                QTest::newRow(qPrintable(valueSafetyRowName(text.name, name, off)))
                    << text.sqlite << text.postgres << value << valueSafetyResult(text.stored, value) << off;
}

// The rows of a reading road: columns "select" (valueSafetySelect of the engine's form, or the form
// itself where it is a select), "value", "answer" (valueSafetyResult), "settingOff" and "postgres",
// one row per engine's select of a text, value and session setting.
inline void addValueSafetySelectRows(const QList<DesignedText> &texts)
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("settingOff");
    QTest::addColumn<bool>("postgres");
    for (const DesignedText &text : texts)
        for (const bool postgres : {false, true}) {
            const QString form = postgres ? text.postgres : text.sqlite;
            const QString select = form.startsWith(QLatin1String("select ")) ? form : valueSafetySelect(form);
            if (select.isEmpty())
                continue;
            for (const auto &[name, value] : valueSafetyValues())
                for (const bool off : {false, true})
                    QTest::newRow(qPrintable(valueSafetyRowName(text.name, name, off, postgres ? "postgres" : "sqlite")))
                        << select << value << valueSafetyResult(text.stored, value) << off << postgres;
        }
}
