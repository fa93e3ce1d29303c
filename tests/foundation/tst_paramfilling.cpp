/*
 * Checks how references in a designer's text (?name, ~name and built-in calls such as UserName())
 * are replaced by values. The expected text depends on the kind of target: plain text, SQL for
 * SQLite, PostgreSQL or both, or a script whose values are bound under generated names. Values
 * come from a FakePanel, which also records the names it was asked for, from NamedValues lookups,
 * or from an XML document. Broader slots then compare a filled text with one filled by a harmless
 * value, or a parsed template with a direct fill. Tests of user macros read process-wide globals
 * and must set them first.
 */
#include "FakePanel.h"
#include "foundation/BuiltIns.h"
#include "foundation/ParamFilling.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/ScriptLexer.h"
#include "foundation/Session.h"
#include "platform/DesignedValue.h"
#include "platform/SqlLexer.h"
#include "platform/db/DbValue.h"
#include "tests/common/ParamValueCases.h"

#include <QTest>
#include <QXmlStreamReader>

// Slots ending in _data supply the rows for the slot of the same name; the others run once.
// ParamLiteral values travel through the tables as int and are cast back in the test body.
class TestParamFilling : public QObject {
    Q_OBJECT
private slots:
    void substituteFromWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("literal");
        QTest::addColumn<QString>("filled");
        const int asWritten = int(ParamLiteral::AsWritten);
        const int sql = int(ParamLiteral::Sql);
        const int script = int(ParamLiteral::Script);
        // The panel answers a = 5, s = O'Brien, n = -3, d = 2024-01-31, nl = "1\ndrop t",
        // e = "*/", t = "2024-01-31 10:20", c = "1 --", z = "", bad = "2024-02-30"; nothing else.
        QTest::newRow("unanswered stays") << "?a=?b" << sql << "5=?b";
        // Plain text takes the value with no quoting at all, so this kind suits text that no
        // engine or interpreter will parse.
        QTest::newRow("as written") << "?s ?n" << asWritten << "O'Brien -3";
        // Inside quotes the text already supplies the delimiters, so only the quote within the
        // value is doubled. The bare reference in the next row needs the surrounding quotes as
        // well.
        QTest::newRow("sql inside quotes") << "x='?s'" << sql << "x='O''Brien'";
        QTest::newRow("sql bare text quoted") << "x=?s" << sql << "x='O''Brien'";
        // Without the brackets the minus of the text and the minus of the value would meet as
        // "--", which starts a comment in SQL and would drop the rest of the line.
        QTest::newRow("sql negative bracketed") << "x-?n" << sql << "x-(-3)";
        QTest::newRow("sql like pattern") << "n like '?s%'" << sql << "n like 'O''Brien%'";
        QTest::newRow("sql after doubled quote") << "x='it''s' and y=?s" << sql
                                                 << "x='it''s' and y='O''Brien'";
        // Between hashes a real date goes in unquoted, since the hashes are its delimiters.
        // Anything else becomes a quoted string inside them, as the following rows show.
        QTest::newRow("sql access date") << "d=#?d#" << sql << "d=#2024-01-31#";
        QTest::newRow("sql access date text") << "d=#?s#" << sql << "d=#'O''Brien'#";
        QTest::newRow("sql access date and time") << "d=#?t#" << sql << "d=#2024-01-31 10:20#";
        // Only a real date: date characters alone could comment out the rest of the line.
        QTest::newRow("sql access date comment") << "d=#?c# and k=1" << sql << "d=#'1 --'# and k=1";
        QTest::newRow("sql access date empty") << "d=#?z#" << sql << "d=#''#";
        // The value has the shape of a date, but February has no 30th day. The check therefore has
        // to consult the calendar and not just the digits and dashes.
        QTest::newRow("sql access date no such day") << "d=#?bad#" << sql << "d=#'2024-02-30'#";
        // The apostrophe belongs to the comment and must not open a string. If it did, ?s on the
        // next line would count as quoted and lose its own quotes.
        QTest::newRow("sql quote in a line comment") << "x=1 -- it's\nand y=?s" << sql
                                                     << "x=1 -- it's\nand y='O''Brien'";
        QTest::newRow("sql quote in a block comment") << "/* it's */ y=?s" << sql
                                                      << "/* it's */ y='O''Brien'";
        QTest::newRow("sql reference in a comment is part of it") << "x=1 -- ?nl\n/* ?e */" << sql
                                                                  << "x=1 -- ?nl\n/* ?e */";
        // A script names its values (bound in its scope when it runs: tst_scripteval).
        QTest::newRow("script quote in a comment") << "1 // it's\n+?s" << script
                                                   << "1 // it's\n+__v0";
        // The string is cut open and joined to the name. The brackets keep the result one operand,
        // whatever operator or member access stands beside it.
        QTest::newRow("script inside quotes") << "'?s'=='x'" << script << "(''+__v0+'')=='x'";
        QTest::newRow("script bare text quoted") << "?s.length" << script << "__v0.length";
        QTest::newRow("script number") << "?a>0" << script << "__v0>0";
        // Unlike the SQL row with the same value, no brackets are needed: the text receives a
        // name, so two minus signs can never meet.
        QTest::newRow("script negative") << "1-?n" << script << "1-__v0";
        // The designer's text already uses __v0, so the generated name gets one more underscore.
        // Otherwise the script would read the bound value where the designer meant a variable of
        // their own.
        QTest::newRow("script name of the designer's") << "__v0+?a" << script << "__v0+___v0";
    }
    void substituteFromWindow()
    {
        QFETCH(QString, text);
        QFETCH(int, literal);
        QFETCH(QString, filled);
        FakePanel panel;
        // "z" is answered with an empty value, which differs from a name the panel lacks: ?z is
        // replaced by an empty literal, whereas ?b stays in the text.
        panel.values = {{"a", "5"}, {"s", "O'Brien"}, {"n", "-3"}, {"d", "2024-01-31"},
                        {"nl", "1\ndrop t"}, {"e", "*/"}, {"t", "2024-01-31 10:20"},
                        {"c", "1 --"}, {"z", ""}, {"bad", "2024-02-30"}};
        QCOMPARE(SubstituteParamsFromWindow(text, &panel, ParamLiteral(literal)), filled);
    }

    void substituteFromWindowAsksEachNameOnce()
    {
        FakePanel panel;
        // "a" is a prefix of "ab", so replacing by plain search would turn ?ab into 2b. The
        // expected "1 2 2" holds only if whole names are matched.
        panel.values = {{"ab", "1"}, {"a", "2"}};
        // "a" is listed twice (first-occurrence rule); the second request finds nothing left.
        QCOMPARE(SubstituteParamsFromWindow("?ab ?a ?a", &panel, ParamLiteral::AsWritten),
                 QStringLiteral("1 2 2"));
        QCOMPARE(panel.asked, QStringList({"ab", "a", "a"}));
    }

    void substituteFromWindowStopsAtFirstMissing()
    {
        FakePanel panel;
        panel.values = {{"b", "1"}};
        // With the last argument true, the first name without a value ends the work and the text
        // comes back unfilled. The panel is not asked for "b", although it has a value.
        QCOMPARE(SubstituteParamsFromWindow("?a>0 && ?b>0", &panel, ParamLiteral::Script, true),
                 QStringLiteral("?a>0 && ?b>0"));
        QCOMPARE(panel.asked, QStringList({"a"}));
    }

    void substituteFromWindowWithoutWindow()
    {
        // Without a panel there is nobody to ask, and the text is returned as it was.
        QCOMPARE(SubstituteParamsFromWindow("?a", nullptr), QStringLiteral("?a"));
    }

    void scriptValueCannotBreakOut()
    {
        FakePanel panel;
        // The value combines what could end a script literal early: both quotes, a backslash, a
        // backtick, a "${" opening, a line feed and the line separator U+2028.
        panel.values = {{"s", "x\\'); evil(); ('\n`${1}`\"\u2028"}};
        // The same reference stands in four places and gets four names, __v0 to __v3, numbered
        // from left to right. Each place also decides its form: joined with + in quotes, "${...}"
        // in a template, and the bare name in code.
        const QString filled =
            SubstituteParamsFromWindow("'?s' + \"?s\" + `?s` + ?s", &panel, ParamLiteral::Script);
        // No value is script text: each place names a value bound when the script runs.
        QCOMPARE(filled, QStringLiteral("(''+__v0+'') + (\"\"+__v1+\"\") + `${__v2}` + __v3"));
    }

    // Where a reference stands is read with the lexical rules of the language that runs the
    // text: each engine's strings, quoted names and comments, and JavaScript's strings, template
    // literals and regular expressions. The value a'b\c goes in escaped for its place; a place
    // that takes no value refuses the text with the reason; "!" starts the expected reason.
    void everyPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("literal");
        QTest::addColumn<QString>("filled");
        // ParamLiteral::Sql is the kind for text that may run on either engine, so it takes a
        // value only where both engines read the place alike. The other two kinds follow one
        // engine's rules.
        const int both = int(ParamLiteral::Sql);
        const int lite = int(ParamLiteral::SqliteSql);
        const int pg = int(ParamLiteral::PostgresSql);
        const int js = int(ParamLiteral::Script);
        // In an ordinary literal only the quote is doubled. The backslash stays single, because
        // neither engine treats it as an escape there.
        const QString bare = QStringLiteral("'a''b\\c'");
        // These rows expect the same outcome for all three SQL kinds. The number of the kind goes
        // into the row name to keep the names apart.
        for (const int kind : {both, lite, pg}) {
            const QString k = QString::number(kind);
            QTest::newRow(qPrintable("plain " + k)) << "x=?V" << kind << "x=" + bare;
            QTest::newRow(qPrintable("quoted " + k)) << "x='?V%'" << kind << "x='a''b\\c%'";
            QTest::newRow(qPrintable("after a doubled quote " + k)) << "'it''s', ?V" << kind << "'it''s', " + bare;
            QTest::newRow(qPrintable("double quotes " + k)) << "x=\"?V\"" << kind << "!位于带引号的名称中";
            // A bracket standing on its own counts as a quoted name, even for PostgreSQL. Directly
            // after a word, as in arr[?i] among the rows of boundStatement, it is a subscript and
            // takes a value.
            QTest::newRow(qPrintable("brackets " + k)) << "[?V]" << kind << "!位于带引号的名称中";
            QTest::newRow(qPrintable("after a bracketed name " + k)) << "[客户's note], ?V" << kind
                                                                      << "[客户's note], " + bare;
            QTest::newRow(qPrintable("line comment " + k)) << "1 -- it's ?V\n, ?V" << kind
                                                           << "1 -- it's ?V\n, " + bare;
            // The space matters: E followed directly by a quote would start a PostgreSQL escape
            // string, in which the backslash of the value gets another meaning.
            QTest::newRow(qPrintable("after a word " + k)) << "E?V" << kind << "E " + bare;
            QTest::newRow(qPrintable("dollar after " + k)) << "?V$t$" << kind << "!紧接着$";
        }
        QTest::newRow("dollar quotes sqlite") << "$$ ?V $$" << lite << "$$ " + bare + " $$";
        QTest::newRow("dollar quotes postgres") << "$$ ?V $$" << pg << "!位于$$引号串中";
        // SQLite reads the place as code and PostgreSQL as the inside of a string, so no single
        // literal fits both and the text is refused.
        QTest::newRow("dollar quotes either") << "$$ ?V $$" << both << "!在SQLite和PostgreSQL中的位置不同";
        QTest::newRow("after dollar quotes postgres") << "$$客户's note$$, ?V" << pg << "$$客户's note$$, " + bare;
        // For SQLite the dollar signs quote nothing, so the apostrophe in the name opens a string
        // that is still open at ?V. The value therefore gets its quote doubled but no quotes
        // around it.
        QTest::newRow("after dollar quotes sqlite") << "$$客户's note$$, ?V" << lite << "$$客户's note$$, a''b\\c";
        QTest::newRow("after dollar quotes either") << "$$客户's note$$, ?V" << both << "!在SQLite和PostgreSQL中的位置不同";
        QTest::newRow("after tagged dollar quotes") << "$t$it's$t$, ?V" << pg << "$t$it's$t$, " + bare;
        QTest::newRow("inside tagged dollar quotes") << "$t$ ?V $t$" << pg << "!位于$$引号串中";
        // Within an escape string the backslash is special too, so it is doubled along with the
        // quote: a'b\c goes in as a''b\\c.
        QTest::newRow("escape string postgres") << "E'it\\'s ?V'" << pg << "E'it\\'s a''b\\\\c'";
        QTest::newRow("after escape string postgres") << "E'it\\'s', ?V" << pg << "E'it\\'s', " + bare;
        // SQLite knows no backslash escapes, so the string ends at the quote after the backslash.
        // The next quote opens a new string, and ?V lies inside that one.
        QTest::newRow("escape string sqlite") << "E'it\\'s', ?V" << lite << "E'it\\'s', a''b\\c";
        QTest::newRow("escape string either") << "E'it\\'s', ?V" << both << "!在SQLite和PostgreSQL中的位置不同";
        QTest::newRow("word ending in E") << "namE'x', ?V" << pg << "namE'x', " + bare;
        // An escape of E'...' not yet complete before the reference would take the value's first
        // characters as its own; a complete one does not.
        const QString open = QStringLiteral("!紧接着E''串中未完的反斜杠转义");
        // The place decides, not the value. After \x4 the leading "a" of the value would complete
        // the escape as \x4a; after \12 it is no octal digit, yet the text is refused all the
        // same, so the outcome never varies with the data.
        QTest::newRow("escape string, backslash before") << "E'a\\?V'" << pg << open;
        QTest::newRow("escape string, hex escape before") << "E'\\x?V'" << pg << open;
        QTest::newRow("escape string, one hex digit before") << "E'\\x4?V'" << pg << open;
        QTest::newRow("escape string, octal digits before") << "E'\\12?V'" << pg << open;
        QTest::newRow("escape string, unicode digits before") << "E'\\u00e?V'" << pg << open;
        QTest::newRow("escape string, long unicode digits before") << "E'\\U0001F60?V'" << pg << open;
        // The complete \x41 of the first string has no bearing on the second one, where the
        // backslash right before the marker is still open.
        QTest::newRow("escape string, second string") << "E'\\x41', E'\\?V'" << pg << open;
        // Two backslashes form one finished escape, so the value starts fresh. Counting only the
        // last character before the marker would refuse this text wrongly.
        QTest::newRow("escape string, doubled backslash before") << "E'a\\\\?V'" << pg
                                                                 << "E'a\\\\a''b\\\\c'";
        QTest::newRow("escape string, escaped quote before") << "E'\\'?V'" << pg << "E'\\'a''b\\\\c'";
        QTest::newRow("escape string, complete escapes before") << "E'\\x41\\101\\u0041?V'" << pg
                                                                << "E'\\x41\\101\\u0041a''b\\\\c'";
        QTest::newRow("escape string, doubled quote before") << "E'a''?V'" << pg << "E'a''a''b\\\\c'";
        QTest::newRow("plain string, backslash before") << "'a\\?V'" << pg << "'a\\a''b\\c'";
        QTest::newRow("nested comment postgres") << "/* /* */ it's ?V */ ?V" << pg << "/* /* */ it's ?V */ " + bare;
        QTest::newRow("nested comment sqlite") << "/* /* */ it's ?V */ ?V" << lite << "/* /* */ it's a''b\\c */ a''b\\c";
        QTest::newRow("backticks sqlite") << "`it's`, ?V" << lite << "`it's`, " + bare;
        // Backticks quote names in SQLite but not in PostgreSQL, where the apostrophe between them
        // starts a string reaching past ?V.
        QTest::newRow("backticks postgres") << "`it's`, ?V" << pg << "`it's`, a''b\\c";
        QTest::newRow("inside backticks") << "`?V`" << lite << "!位于带引号的名称中";
        // The digits of a bit string or blob, and the escapes of a U& string, follow rules of
        // their own that quote doubling cannot satisfy, so these places refuse every value.
        QTest::newRow("bit string") << "B'?V'" << pg << "!位于X''、B''或U&''串中";
        QTest::newRow("blob") << "x'?V'" << lite << "!位于X''、B''或U&''串中";
        QTest::newRow("unicode string") << "U&'?V'" << pg << "!位于X''、B''或U&''串中";
        QTest::newRow("script string") << "'?V'+\"?V\"" << js << "(''+__v0+'')+(\"\"+__v1+\"\")";
        // Read as a division, the slash would leave the apostrophe to open a string, and ?V would
        // wrongly be taken as quoted.
        QTest::newRow("script after a regular expression") << "\"x\".replace(/'/g,\"\") + ?V" << js
                                                            << "\"x\".replace(/'/g,\"\") + __v0";
        QTest::newRow("script division") << "4 / 2 + ?V / 1" << js << "4 / 2 + __v0 / 1";
        QTest::newRow("script regular expression") << "/x?V/.test(s)" << js << "!位于正则表达式中";
        // After a closing bracket a slash is usually a division, but after the condition of an if
        // a new statement begins and the slash starts a regular expression.
        QTest::newRow("script regular expression after if") << "if (s) /x?V/.test(s)" << js << "!位于正则表达式中";
        // A closing brace may end a block or an object, and the slash after it means something
        // different in each case. Everything behind such a slash is refused, because its place
        // cannot be told for certain.
        QTest::newRow("script division or regular expression") << "function f() {} /x/; ?V" << js
                                                               << "!位于不能确定是除号还是正则表达式的/之后";
        // The backslash would escape whatever is put in its place. With two backslashes, as in the
        // next row, the escape is complete and the string can be cut there.
        QTest::newRow("script escaped marker") << "'\\?V'" << js << "!紧接着反斜杠";
        QTest::newRow("script escaped backslash") << "'\\\\?V'" << js << "('\\\\'+__v0+'')";
        QTest::newRow("script template text") << "`it's ${1} ?V`" << js << "`it's ${1} ${__v0}`";
        // The inner braces must be counted: the first "}" closes the object and not the "${", so
        // ?V and the member access after it are both code.
        QTest::newRow("script template code") << "`${ {a: ?V }.a }`" << js << "`${ {a: __v0 }.a }`";
        QTest::newRow("script comment") << "1 // it's ?V\n+?V" << js << "1 // it's ?V\n+__v0";
        // JavaScript allows this character in identifiers, so without the inserted space the name
        // and the word would merge into one unknown name.
        QTest::newRow("script before a word") << "?V已" << js << "__v0 已";
    }
    void everyPlace()
    {
        QFETCH(QString, text);
        QFETCH(int, literal);
        QFETCH(QString, filled);
        NamedValues values;
        values.insert(QStringLiteral("V"), QStringLiteral("a'b\\c"));
        QString refusal;
        // The sources are given in the order "?" lookup, "~" lookup, built-ins; the last two are
        // empty here, so only ?V can be filled.
        const QString got = FillReferences(text, {values.lookup(), {}, {}}, ParamLiteral(literal), nullptr, &refusal);
        // A refusal gives an empty result plus a reason that names the reference. A successful
        // fill must leave the reason empty, which the other branch checks.
        if (filled.startsWith(u'!')) {
            QCOMPARE(got, QString());
            QVERIFY2(refusal.startsWith(QStringLiteral("参数?V")) && refusal.contains(filled.mid(1)),
                     qPrintable(refusal));
        } else {
            QCOMPARE(got, filled);
            QCOMPARE(refusal, QString());
        }
    }

    // Whatever a value holds, the text after it reads as it did with a harmless value, on each
    // engine and in scripts: the value is one literal of its own place and changes nothing else.
    // Where a name ends and what a statement with bound values looks like: a name ends at an
    // operator or brace ("||", "::", "}", "[") but not at the ":" of a control's column; jsonb's
    // "?|" and "?&" are operators; a value in code is a placeholder of the engine beside the
    // statement ("text:" a text, "number:" a number), one inside a string is put in with the
    // string's quoting; a subscript is code on PostgreSQL.
    void boundStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("like pattern") << "where N like '%'||?kw||'%'" << true << "where N like '%'||$1||'%'"
                                      << QStringList{"designed:k'w"};
        QTest::newRow("cast") << "select ?x::int" << true << "select $1::int" << QStringList{"designed:k'w"};
        // A colon inside a name is kept, so control and column are looked up as one name; the
        // double colon of the cast above ends the name instead.
        QTest::newRow("control column") << "select ?Grid0:Name" << false << "select ?"
                                        << QStringList{"designed:g"};
        QTest::newRow("braces") << "select '{k: ' || ?x || '}'" << false << "select '{k: ' || ? || '}'"
                                << QStringList{"designed:k'w"};
        // Here "?|" and "?&" pass through untouched, and only ?x becomes a placeholder. Its number
        // is $1, since the operators do not count as parameters.
        QTest::newRow("jsonb operators") << "select d ?| array['a'] and d ?& array[?x]" << true
                                         << "select d ?| array['a'] and d ?& array[$1]" << QStringList{"designed:k'w"};
        QTest::newRow("subscript") << "select arr[?i]" << true << "select arr[$1]" << QStringList{"designed:2"};
        QTest::newRow("arithmetic") << "select ?QTY * ?PRICE" << true << "select $1 * $2"
                                    << QStringList{"number:3", "number:2.5"};
        QTest::newRow("leading zeros stay text") << "where CODE = ?c" << true << "where CODE = $1"
                                                 << QStringList{"designed:00012"};
        // A placeholder inside a string would be plain characters to the engine, so the value is
        // written into the text with its quote doubled and the value list stays empty.
        QTest::newRow("inside a string") << "select 'it''s ?x'" << true << "select 'it''s k''w'" << QStringList{};
        QTest::newRow("glued to a word") << "select a?x" << false << "select a ?" << QStringList{"designed:k'w"};
        // SQLite's own program of the statement says what each value is (the driver reads it).
        QTest::newRow("sqlite decides") << "insert into T values (?i, ?x)" << false << "insert into T values (?, ?)"
                                        << QStringList{"designed:2", "designed:k'w"};
        // SQLite numbers its "?" in turn among its own parameters: beside one, the values' are numbered.
        QTest::newRow("sqlite's own parameter") << "select ?i, :own, ?x" << false << "select ?1, :own, ?2"
                                                << QStringList{"designed:2", "designed:k'w"};
        QTest::newRow("sqlite's lone ?") << "select ?i, ?" << false << "select ?1, ?"
                                         << QStringList{"designed:2"};
        // On PostgreSQL the literal the designer meant by the place: a number beside a numeric
        // expression, a text beside a text literal, numbers where two values that read as numbers
        // meet; anything else untyped, for the engine to type.
        QTest::newRow("numeric expression") << "where abs(N) < ?c" << true << "where abs(N) < $1"
                                            << QStringList{"number:12"};
        QTest::newRow("text literal") << "where ?i = '1' or ?i in ('2')" << true << "where $1 = '1' or $2 in ('2')"
                                      << QStringList{"designed:2", "designed:2"};
        QTest::newRow("two values") << "where ?c > ?i" << true << "where $1 > $2"
                                    << QStringList{"number:12", "number:2"};
        QTest::newRow("date arithmetic") << "where D < current_date - ?i" << true << "where D < current_date - $1"
                                         << QStringList{"number:2"};
    }
    void boundStatement()
    {
        QFETCH(QString, text);
        QFETCH(bool, postgres);
        QFETCH(QString, statement);
        QFETCH(QStringList, values);
        NamedValues named;
        named.insert(QStringLiteral("kw"), QStringLiteral("k'w"));
        named.insert(QStringLiteral("x"), QStringLiteral("k'w"));
        named.insert(QStringLiteral("Grid0:Name"), QStringLiteral("g"));
        named.insert(QStringLiteral("i"), QStringLiteral("2"));
        named.insert(QStringLiteral("QTY"), QStringLiteral("3"));
        named.insert(QStringLiteral("PRICE"), QStringLiteral("2.5"));
        named.insert(QStringLiteral("c"), QStringLiteral("00012"));
        QString refusal;
        const BoundText bound = BindReferences(text, {named.lookup(), {}, {}},
                                               postgres ? ParamLiteral::PostgresSql : ParamLiteral::SqliteSql,
                                               nullptr, &refusal);
        QCOMPARE(refusal, QString());
        QCOMPARE(bound.text, statement);
        QStringList shown;
        // Each value is shown with a tag for how it is bound. Designed text is tested first, so it
        // always gets its own tag; a DecimalText is shown by its stored digits.
        for (const QVariant &value : bound.values)
            shown.append((adodb::IsDesignedText(value)             ? QStringLiteral("designed:")
                          : value.typeId() == QMetaType::QString ? QStringLiteral("text:")
                                                                 : QStringLiteral("number:"))
                         + (value.typeId() == qMetaTypeId<adodb::DecimalText>() ? value.value<adodb::DecimalText>().text
                                                                                : value.toString()));
        QCOMPARE(shown, values);
    }

    // A value holding half of a surrogate pair is refused with the reason on every kind.
    void loneSurrogateRefused()
    {
        NamedValues named;
        // U+DC00 is the second half of a pair; followed by "a" and preceded by nothing, it forms
        // no character.
        named.insert(QStringLiteral("x"), QString(QChar(0xDC00)) + u'a');
        for (const ParamLiteral kind : {ParamLiteral::AsWritten, ParamLiteral::Script, ParamLiteral::SqliteSql,
                                        ParamLiteral::PostgresSql}) {
            QString refusal;
            QCOMPARE(FillReferences(QStringLiteral("a ?x"), {named.lookup(), {}, {}}, kind, nullptr, &refusal),
                     QString());
            QVERIFY2(refusal.contains(QStringLiteral("代理")), qPrintable(refusal));
        }
        // A complete pair must still pass, which shows that the refusal is about halves and not
        // about characters outside the basic plane.
        named.insert(QStringLiteral("pair"), QStringLiteral("😀"));
        QCOMPARE(FillReferences(QStringLiteral("?pair"), {named.lookup(), {}, {}}, ParamLiteral::AsWritten),
                 QStringLiteral("😀"));
    }

    void valueChangesNothingElse_data() { addParamValueRows(); }
    void valueChangesNothingElse()
    {
        QFETCH(QString, value);
        // Each text puts ?V into a different kind of place and lets more text with a string
        // literal follow. If a value broke out of its place, that trailing part would be read
        // differently.
        const QStringList sqlTexts = {
            "x=?V and y='z'",        "x='?V' or y='z'",        "x=E'?V' and y='z'",
            "x=E'it\\'s', ?V, 'z'", "$$it's$$, ?V, 'z'",      "[it's], ?V, 'z'",
            "`it's`, ?V, 'z'",       "/* /* */ ?V, 'z' */ ?V, 'z'", "x=#?V# and y='z'",
            "-- it's\n?V, 'z'",      "E?V, 'z'",               "x-?V, 'z'",
        };
        const QStringList scriptTexts = {"?V + 'z'", "'?V' + 'z'", "\"?V\" + 'z'", "`?V${'z'}`",
                                         "`${?V}` + 'z'", "/'/.test(?V) + 'z'", "1 // ?V\n+'z'"};
        // Ties a kind to the texts it is tried on: the three SQL kinds share one list, and scripts
        // have their own.
        struct Reading {
            ParamLiteral kind;
            QStringList texts;
        };
        for (const Reading &reading : {Reading{ParamLiteral::SqliteSql, sqlTexts},
                                       Reading{ParamLiteral::PostgresSql, sqlTexts},
                                       Reading{ParamLiteral::Sql, sqlTexts},
                                       Reading{ParamLiteral::Script, scriptTexts}}) {
            for (const QString &text : reading.texts) {
                // Gives one reading per character of the filled text. For ParamLiteral::Sql the
                // SQLite readings come first and the PostgreSQL readings follow in the same list,
                // an order the comparison below relies on.
                const auto places = [&](const QString &filled) {
                    QStringList out;
                    if (reading.kind == ParamLiteral::Script) {
                        for (const ScriptPlace p : ScriptPlaces(filled))
                            out << QString::number(int(p));
                        return out;
                    }
                    for (const platform::SqlDialect d : {platform::SqlDialect::Sqlite, platform::SqlDialect::Postgres}) {
                        // A kind meant for one engine is not read by the rules of the other, where
                        // its literals need not hold.
                        if ((d == platform::SqlDialect::Sqlite && reading.kind == ParamLiteral::PostgresSql)
                            || (d == platform::SqlDialect::Postgres && reading.kind == ParamLiteral::SqliteSql))
                            continue;
                        for (const platform::SqlPlace p : platform::SqlPlaces(filled, d))
                            out << QString::number(int(p));
                    }
                    return out;
                };
                auto fill = [&](const QString &v, QString *refusal) {
                    NamedValues values;
                    values.insert(QStringLiteral("V"), v);
                    return FillReferences(text, {values.lookup(), {}, {}}, reading.kind, nullptr, refusal);
                };
                QString refusal, harmlessRefusal;
                const QString filled = fill(value, &refusal);
                // The same text filled with a plain "v" serves as the yardstick, so no expected
                // readings have to be written down by hand.
                const QString harmless = fill(QStringLiteral("v"), &harmlessRefusal);
                // A place that takes no value refuses every value alike.
                QCOMPARE(refusal, harmlessRefusal);
                // A refused text has no filled form whose readings could be compared; the equal
                // reasons are all there is to check.
                if (!refusal.isEmpty())
                    continue;
                // The designer's text after the last value reads the same.
                const qsizetype tail = text.size() - text.lastIndexOf(QStringLiteral("?V")) - 2;
                const QStringList got = places(filled);
                const QStringList expected = places(harmless);
                const int readings = reading.kind == ParamLiteral::Sql ? 2 : 1;
                for (int r = 0; r < readings; ++r) {
                    // Both ends are found separately, because the two filled texts differ in
                    // length. With 20 characters filled and a tail of 5, positions 15 to 19 are
                    // compared, and for two engines also 35 to 39.
                    const qsizetype gotEnd = (r + 1) * filled.size();
                    const qsizetype expectedEnd = (r + 1) * harmless.size();
                    QVERIFY2(got.mid(gotEnd - tail, tail) == expected.mid(expectedEnd - tail, tail),
                             qPrintable(QStringLiteral("%1 | %2 | %3").arg(int(reading.kind)).arg(text, filled)));
                }
            }
        }
    }

    void plainNumber_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("number");
        QTest::newRow("integer") << "12" << true;
        QTest::newRow("negative fraction") << "-1.5" << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("exponent") << "1e5" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " 1" << false;
        QTest::newRow("hex") << "0x10" << false;
        // A value that passes as a number is written into SQL without quotes, so text that merely
        // starts with digits must fail.
        QTest::newRow("expression") << "1 or 1=1" << false;
        QTest::newRow("double minus") << "--1" << false;
        // A number no double holds is no number the engines agree on: it stays a string.
        QTest::newRow("past a double") << "1e400" << false;
        QTest::newRow("negative past a double") << "-1e400" << false;
        QTest::newRow("nearer 0 than a double") << "1e-400" << false;
        // This boundary value still fits a double, so the limit refuses only what really
        // overflows.
        QTest::newRow("largest double") << "1.7976931348623157e308" << true;
        // These characters are digits by their Unicode class, but not the ASCII digits that SQL
        // and JavaScript accept in a number.
        QTest::newRow("full-width digits") << "１２" << false;
    }
    void plainNumber()
    {
        QFETCH(QString, value);
        QFETCH(bool, number);
        QCOMPARE(IsPlainNumber(value), number);
    }

    // One pass over the text: whole names wherever they stand, in any case, each value a literal for its place, and a value
    // never searched again.
    void referencesInOnePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("bare and quoted") << "a=?a and b='?a'" << "a='x''y' and b='x''y'";
        // ?a:b is read as one name, and since that name has no value it stays whole. Filling just
        // ?a would leave a stray ":b" behind the literal.
        QTest::newRow("whole names") << "?a ?ab ?a:b" << "'x''y' 7 ?a:b";
        QTest::newRow("wherever the marker stands") << "x?a 客?A (?a)" << "x 'x''y' 客 'x''y' ('x''y')";
        QTest::newRow("names in any case") << "?A ?Ab" << "'x''y' 7";
        // The value of "c" looks like the reference ?ab, which has a value of its own. It still
        // goes in as the text '?ab', because inserted text is not scanned.
        QTest::newRow("a value that looks like a reference") << "?c=?ab" << "'?ab'=7";
        QTest::newRow("unknown name stays") << "?z and ?a" << "?z and 'x''y'";
        // A marker without a name is ordinary text. Of two markers in a row, the second one
        // belongs to the name.
        QTest::newRow("marker alone and doubled") << "? ??a" << "? ?'x''y'";
    }
    void referencesInOnePass()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        const QHash<QString, QString> values{{"a", "x'y"}, {"ab", "7"}, {"c", "?ab"}};
        QCOMPARE(ReplaceReferencesLiteral(text, u'?', values, ParamLiteral::Sql), filled);
    }

    // A name ends where the longest name that has a value ends, so that Chinese text may follow
    // it at once; a run of Latin letters, digits and ":" is never cut.
    void nameEndsAtTheLongestName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QStringList>("unfilled");
        QTest::newRow("Chinese text after a name") << "新客户?NAME已登记~NOTE" << "新客户张三已登记n" << QStringList();
        QTest::newRow("Chinese punctuation after a name") << "~NOTE。?name，" << "n。张三，" << QStringList();
        // Both 客户名称 and 客户 have values, and the longer one wins. In the second reference a Chinese
        // name may be cut before the digit, leaving "1号" as text.
        QTest::newRow("the longest Chinese name") << "?客户名称是?客户1号" << "全称是甲1号" << QStringList();
        QTest::newRow("a whole run that names a field") << "?客户名称,?客户" << "全称,甲" << QStringList();
        // The following character takes two UTF-16 units, so a name shortened unit by unit must
        // not leave half of it behind.
        QTest::newRow("a character beyond the BMP") << "?NAME\U00020000" << "张三\U00020000" << QStringList();
        QTest::newRow("control and column in any case") << "?grid0:name" << "g" << QStringList();
        // "NAME" and "ID" have values, but cutting ?NAMEx or ?ID2 would fill a different field
        // from the one written. Such references stay and are reported whole.
        QTest::newRow("Latin letters stay one name") << "?NAMEx ?ID2 ?Grid0:Nam"
                                                     << "?NAMEx ?ID2 ?Grid0:Nam"
                                                     << QStringList{"?NAMEx", "?ID2", "?Grid0:Nam"};
        QTest::newRow("no name at all") << "?名字已登记" << "?名字已登记" << QStringList{"?名字已登记"};
    }
    void nameEndsAtTheLongestName()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        QFETCH(QStringList, unfilled);
        NamedValues question;
        for (const auto &[name, value] :
             QList<QPair<QString, QString>>{{"NAME", "张三"}, {"客户", "甲"},
                                            {"客户名称", "全称"}, {"ID", "5"}, {"Grid0:NAME", "g"}})
            question.insert(name, value);
        NamedValues tilde;
        tilde.insert(QStringLiteral("NOTE"), QStringLiteral("n"));
        QStringList left;
        // The two markers have separate lookups, so a name known for "~" does not answer a "?"
        // reference.
        QCOMPARE(FillReferences(text, {question.lookup(), tilde.lookup(), {}}, ParamLiteral::AsWritten, &left),
                 filled);
        QCOMPARE(left, unfilled);
    }

    // A window is asked for the run first, then for its shorter names.
    void windowIsAskedForShorterNames()
    {
        FakePanel panel;
        panel.values = {{"NAME", "张三"}};
        QCOMPARE(SubstituteParamsFromWindow(QStringLiteral("新客户?NAME已登记"), &panel, ParamLiteral::AsWritten),
                 QStringLiteral("新客户张三已登记"));
        // The name is shortened by one character at a time from the end and the asking stops at
        // the first answer, so a longer name always has precedence.
        QCOMPARE(panel.asked, (QStringList{"NAME已登记", "NAME已登", "NAME已", "NAME"}));
    }

    // Every reference of a designer's text is filled in one pass: names in any case, wherever the
    // marker stands (also after a Chinese character), built-ins only where the designer wrote
    // them; a value stays exactly as given, whatever it holds.
    void fillReferencesKeepsValues_data() { addParamValueRows(); }
    void fillReferencesKeepsValues()
    {
        QFETCH(QString, value);
        NamedValues question;
        question.insert(QStringLiteral("MEMO"), value);
        question.insert(QStringLiteral("CUSTOMER"), QStringLiteral("客0"));
        NamedValues tilde;
        tilde.insert(QStringLiteral("ORDERNO"), QStringLiteral("T-00"));
        // The third source maps a built-in, spelled as it stands in the text with its brackets, to
        // its value.
        const ReferenceSources sources{question.lookup(), tilde.lookup(),
                                       {{QStringLiteral("CurUser()"), QStringLiteral("管理员")}}};
        const QString text = QStringLiteral("[?MEMO ?memo 您好?Memo,~orderno CurUser() ?CUSTOMER]");
        QStringList unfilled;
        QCOMPARE(FillReferences(text, sources, ParamLiteral::AsWritten, &unfilled),
                 QStringLiteral("[%1 %1 您好%1,T-00 管理员 客0]").arg(value));
        QVERIFY(unfilled.isEmpty());

        // As SQL each value is one literal: a quoted text, or a plain number.
        const QString sql = FillReferences(QStringLiteral("values(?MEMO, '?MEMO')"), sources, ParamLiteral::Sql);
        const QString quoted = SqlStringLiteral(value);
        // Passing both arguments in one call to arg replaces %1 and %2 together. Chained calls
        // would search the first value again and alter one that itself contains "%2".
        QCOMPARE(sql, QStringLiteral("values(%1, %2)").arg(IsPlainNumber(value) ? value : quoted, quoted));
    }

    // Unfilled references are found in the designer's text, never in a value.
    void unfilledReferences()
    {
        NamedValues values;
        values.insert(QStringLiteral("a"), QStringLiteral("why? ?b ~c"));
        const ReferenceSources sources{values.lookup(), {}, {}};
        QCOMPARE(UnfilledReferences(QStringLiteral("?A and '?a'"), sources), QStringList());
        // ?b occurs twice but is listed once, in order of first appearance, and the marker
        // followed by a space is no reference.
        QCOMPARE(UnfilledReferences(QStringLiteral("?a ?b 客?c ?b ? x"), sources),
                 (QStringList{QStringLiteral("?b"), QStringLiteral("?c")}));
        // Without a lookup for "~", "~" references are not asked about.
        QCOMPARE(UnfilledReferences(QStringLiteral("~x ?a"), sources), QStringList());
        QStringList unfilled;
        QCOMPARE(FillReferences(QStringLiteral("?a ?z"), sources, ParamLiteral::AsWritten, &unfilled),
                 QStringLiteral("why? ?b ~c ?z"));
        QCOMPARE(unfilled, QStringList{QStringLiteral("?z")});
    }

    void substituteFromData()
    {
        QString text = "id=?ID and n=?N";
        // The text is changed in place, while the return value records what was used. X has no
        // reference and is not recorded; ?N has no element and stays in the text.
        const QString used = SubstituteParamsFromData(
            text, "<Contents><ID>7</ID><X>1</X></Contents>", ParamLiteral::AsWritten);
        QCOMPARE(text, QStringLiteral("id=7 and n=?N"));
        QCOMPARE(used, QStringLiteral("<Contents><ITEM KEY=\"ID\">7</ITEM></Contents>"));
    }

    void substituteFromDataQuotesValues()
    {
        QString text = "name='?N' and id=?ID";
        // No kind is passed, and the result shows SQL quoting as the default. ID appears twice in
        // the document, and the first one, "1 or 1=1", supplies the value.
        const QString used = SubstituteParamsFromData(
            text, "<R><ID>1 or 1=1</ID><N>a'b</N><ID>9</ID></R>");
        QCOMPARE(text, QStringLiteral("name='a''b' and id='1 or 1=1'"));
        // The used values are the values as given, in order of substitution.
        QXmlStreamReader reader(used);
        // The result is read back as XML instead of compared as a string, so the test does not
        // depend on how the apostrophe is escaped.
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QLatin1String("Contents"));
        QStringList items;
        while (reader.readNextStartElement()) {
            const QString key = reader.attributes().value("KEY").toString();
            items.append(key + "=" + reader.readElementText());
        }
        // The order follows the references in the text: N comes first, although the document lists
        // ID before it.
        QCOMPARE(items, QStringList({"N=a'b", "ID=1 or 1=1"}));
    }

    void substituteFromUnreadableData_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("empty") << "";
        QTest::newRow("not xml") << "ID=7";
        // The ID element is complete before the document breaks off, yet nothing is filled: a
        // document that cannot be read to its end must leave the text untouched.
        QTest::newRow("broken") << "<R><ID>7</ID>";
    }
    void substituteFromUnreadableData()
    {
        QFETCH(QString, document);
        QString text = "id=?ID";
        QCOMPARE(SubstituteParamsFromData(text, document), QString());
        QCOMPARE(text, QStringLiteral("id=?ID"));
    }

    void expandFilterMacros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("expanded");
        // The macro supplies the keyword itself, and the blanks around the condition are trimmed
        // away.
        QTest::newRow("where") << "select * from t WhereFilter()" << " a=1 "
                               << "select * from t Where a=1";
        QTest::newRow("where empty") << "select * from t WhereFilter()" << ""
                                     << "select * from t ";
        // OrFilter() stays when the text also holds AndFilter(). Without an AndFilter(), as in the
        // "or" row, each OrFilter() is replaced.
        QTest::newRow("and only, or stays") << "select * from t where (x=1) AndFilter() OrFilter()"
                                            << "b=2"
                                            << "select * from t where (x=1) And b=2 OrFilter()";
        // A condition of blanks counts as empty, so the macro vanishes together with its keyword.
        // Only the space before it remains.
        QTest::newRow("and empty") << "x AndFilter()" << "  " << "x ";
        QTest::newRow("or") << "x OrFilter() OrFilter()" << "c" << "x Or c Or c";
        QTest::newRow("or empty") << "x OrFilter()" << "" << "x ";
        QTest::newRow("filter") << "where Filter()" << "d=1" << "where d=1";
        // The keyword before Filter() was written by the designer and stays, so something must
        // follow it; (1=1) is true for every row and keeps the statement valid.
        QTest::newRow("filter empty") << "select * from t where Filter()" << ""
                                      << "select * from t where (1=1)";
        QTest::newRow("none") << "select 1" << "a=1" << "select 1";
    }
    void expandFilterMacros()
    {
        QFETCH(QString, text);
        QFETCH(QString, condition);
        QFETCH(QString, expanded);
        QCOMPARE(ExpandFilterMacros(text, condition), expanded);
    }

    void replaceUserMacros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("literal");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("quoted") << "where Name='UserName()' and Lvl like 'CurLevel()%'"
                                << int(ParamLiteral::AsWritten)
                                << "where Name='li' and Lvl like '0101%'";
        // UserName() and CurUser() both give the user's name, so changing that one global changes
        // both.
        QTest::newRow("all") << "UserName() GroupName() MayDesign() CurUser() CurLevel() "
                                "CurParentLevel()"
                             << int(ParamLiteral::AsWritten) << "li 销售部 1 li 0101 01";
        // In a script even a built-in becomes a bound name, so the user's name never turns into
        // script text.
        QTest::newRow("script bare name") << "UserName()==''" << int(ParamLiteral::Script)
                                          << "__v0==''";
        QTest::newRow("script number") << "MayDesign()>0" << int(ParamLiteral::Script)
                                       << "__v0>0";
    }
    void replaceUserMacros()
    {
        QFETCH(QString, text);
        QFETCH(int, literal);
        QFETCH(QString, replaced);
        // These globals keep their values after the slot ends. A test that depends on one sets it
        // itself, so that it does not rely on which slot ran before.
        g_strUserName = "li";
        g_strGroupName = "销售部";
        g_nMayDesign = 1;
        g_strUserLevel = "0101";
        g_strParentLevel = "01";
        ReplaceUserMacros(text, ParamLiteral(literal));
        QCOMPARE(text, replaced);
    }

    void userMacroWithQuoteInSql()
    {
        g_strUserName = "O'Hara";
        QString text = "Name='UserName()'";
        ReplaceUserMacros(text, ParamLiteral::Sql);
        QCOMPARE(text, QStringLiteral("Name='O''Hara'"));
    }

    void fillParamDefaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        // The character before the marker picks the default: a date after a quote or a hash,
        // otherwise 0. The filter macro is expanded with an empty condition and disappears.
        QTest::newRow("quote, bare, hash")
            << "select * from t where d='?d' and n=?n and e=#~e# WhereFilter()"
            << "select * from t where d='1900-01-01' and n=0 and e=#1900-01-01# ";
        // One default is chosen per name, by its first occurrence, and used for the others too;
        // the bare ?x therefore also receives the date.
        QTest::newRow("first reference decides") << "a='?x' or b=?x" << "a='1900-01-01' or b=1900-01-01";
        QTest::newRow("at start") << "?x" << "0";
        QTest::newRow("filter and built-in") << "select * from t where u='UserName()' and Filter()"
                                             << "select * from t where u='li' and (1=1)";
        QTest::newRow("none") << "select 1" << "select 1";
    }
    void fillParamDefaults()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        // Set anew because the quote test assigns another name to the same global, which would
        // change the row with the built-in.
        g_strUserName = "li";
        QCOMPARE(FillParamDefaults(text), filled);
    }

    // A template parsed once fills like a whole-word literal replacement of the same text.
    void literalTemplate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("literal");
        QTest::addColumn<QString>("value");
        const int sql = int(ParamLiteral::Sql);
        const int script = int(ParamLiteral::Script);
        QTest::newRow("script bare text") << "?n+'x'" << script << "O'Brien";
        QTest::newRow("script in quotes") << "'a ?n'+\"?n\"" << script << "it's \"x\"";
        QTest::newRow("script number twice") << "?n*2+?n" << script << "-3";
        // The line break in the value would end the comment if it were inserted, so the template
        // has to leave a reference in a comment alone, just as the direct fill does.
        QTest::newRow("script comment") << "1 // ?n" << script << "x\ny";
        QTest::newRow("script after a regular expression") << "'x'.replace(/'/g,'')+?n" << script << "6*7";
        QTest::newRow("script template") << "`a ?n ${?n}`" << script << "`${1}";
        // A regular expression takes no value, so this row covers a template whose fill is
        // refused.
        QTest::newRow("script regular expression") << "/?n/.test('a')" << script << "a";
        QTest::newRow("not a prefix") << "?nn+?n" << script << "5";
        QTest::newRow("sql quoted and bare") << "a='?n' or b=?n" << sql << "O'Brien";
        QTest::newRow("sql date literal") << "d=#?n#" << sql << "2024-01-31";
        QTest::newRow("no occurrence") << "1+1" << script << "5";
        QTest::newRow("empty text") << "" << script << "5";
    }
    void literalTemplate()
    {
        QFETCH(QString, text);
        QFETCH(int, literal);
        QFETCH(QString, value);
        const auto kind = ParamLiteral(literal);
        NamedValues values;
        values.insert(QStringLiteral("n"), value);
        ScriptBindings bindings;
        // The direct fill is the yardstick for the template. The bindings receive the values that
        // the generated names stand for, and the script cannot be evaluated without them.
        const QString replaced = FillReferences(text, {values.lookup(), {}, {}}, kind, nullptr, nullptr, &bindings);
        const WholeWordLiteralTemplate parsed(text, QStringLiteral("?n"), kind);
        if (kind != ParamLiteral::Script) {
            QCOMPARE(parsed.Fill(value), replaced);
            QCOMPARE(parsed.Fill(value), replaced); // the template is not used up
            return;
        }
        // A script's names differ; the script engine says whether they stand for the same.
        for (int run = 0; run < 2; ++run) { // the template is not used up
            // Fresh bindings for each run keep the names of the first fill from mixing with those
            // of the second.
            ScriptBindings templateBindings;
            const QString filled = parsed.Fill(value, &templateBindings);
            // Evaluating alone could hide a refusal on one side only, so both sides must first
            // agree on whether there is any script at all.
            QCOMPARE(filled.isEmpty(), replaced.isEmpty());
            QCOMPARE(EvalFilledJavaScript(filled, templateBindings), EvalFilledJavaScript(replaced, bindings));
        }
    }
};

// Supplies main with a QCoreApplication and no GUI, so the tests run without a display. It defines
// main, so this test has to be a program of its own; the moc include below is needed because the
// Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TestParamFilling)
#include "tst_paramfilling.moc"
