#include "FakePanel.h"
#include "foundation/ParamFilling.h"
#include "foundation/ScriptEval.h"
#include "foundation/Session.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QTest>

namespace {

// Values that, put into a script as text, would end its string, template, regular expression or
// comment and call evil(); and values a filler could read as a reference or a built-in.
const QList<QPair<const char *, QString>> &hostileScriptValues()
{
    static const QList<QPair<const char *, QString>> values = {
        {"arithmetic", QStringLiteral("6*7")},
        {"single quote", QStringLiteral("'); evil(); ('")},
        {"double quote", QStringLiteral("\"+evil()+\"")},
        {"template", QStringLiteral("`+evil()+`")},
        {"substitution", QStringLiteral("${evil()}")},
        {"regular expression end", QStringLiteral("a/;evil();/")},
        {"comment end", QStringLiteral("*/evil()/*")},
        {"backslash", QStringLiteral("\\'+evil()+'\\")},
        {"newline", QStringLiteral("a\nevil()")},
        {"line separator", QStringLiteral("a\u2028evil()")},
        {"built-in", QStringLiteral("CurUser()")},
        {"reference", QStringLiteral("?V")},
        {"brace", QStringLiteral("}); evil(); ({")},
    };
    return values;
}

} // namespace

class TestScriptEval : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        g_bDebugMessages = 0;
        g_hMainWnd = nullptr;
    }

    void resultTexts_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("sum") << "1+1" << "2";
        QTest::newRow("true") << "2>1" << "-1";
        QTest::newRow("false") << "2<1" << "0";
        QTest::newRow("strings") << "'ab'+'c'" << "abc";
        QTest::newRow("fraction") << "1/4" << "0.250000";
        QTest::newRow("whole quotient") << "4/2" << "2";
        QTest::newRow("negative") << "-7" << "-7";
        QTest::newRow("beyond 32 bits") << "3000000000" << "3000000000.000000";
        QTest::newRow("float zero") << "0.1-0.1" << "0";
        QTest::newRow("null") << "null" << "";
        QTest::newRow("undefined") << "undefined" << "";
        QTest::newRow("object") << "({a:1})" << "";
        QTest::newRow("array") << "[1,2]" << "";
        QTest::newRow("function") << "(function(){})" << "";
        QTest::newRow("chinese string") << "'合计'" << "合计";
        // Results are Unicode: characters outside the ANSI code page stay.
        QTest::newRow("outside the code page") << "'\\u0e01'" << QStringLiteral("\u0e01");
        QTest::newRow("emoji") << "'\\ud83d\\ude00'" << QStringLiteral("\U0001F600");
        QTest::newRow("CJK extension B") << "'\\ud840\\udc00'" << QStringLiteral("\U00020000");
        QTest::newRow("line separator") << "'a\\u2028b'" << QStringLiteral("a\u2028b");
        QTest::newRow("no console") << "typeof console" << "undefined";
        QTest::newRow("no print") << "typeof print" << "undefined";
        QTest::newRow("no Qt object") << "typeof Qt" << "undefined";
        QTest::newRow("no state from before") << "typeof leaked" << "undefined";
    }
    void resultTexts()
    {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        EvalJavaScript("var leaked = 1");
        bool ok = false;
        QCOMPARE(EvalJavaScript(expression, &ok), text);
        QVERIFY(ok);
    }

    void userNameReplacedBeforeEvaluation()
    {
        g_strUserName = "li";
        QCOMPARE(EvalJavaScript("'UserName()'"), QStringLiteral("li"));
        QCOMPARE(EvalJavaScript("UserName()=='li'"), QStringLiteral("-1"));
        g_strUserName = "it's";
        QCOMPARE(EvalJavaScript("'UserName()'"), QStringLiteral("it's"));
    }

    void errorsAreReportedNotThrown_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("syntax") << "1+";
        QTest::newRow("undefined name") << "nosuchname > 1";
        QTest::newRow("thrown error") << "(function(){ throw new Error('x'); })()";
        QTest::newRow("thrown number") << "(function(){ throw 5; })()";
        QTest::newRow("conditional operator left over") << "? 1 : 2";
    }
    void errorsAreReportedNotThrown()
    {
        QFETCH(QString, expression);
        FakeMainWindow main;
        g_hMainWnd = &main;
        g_bDebugMessages = 1;
        bool ok = true;
        QCOMPARE(EvalJavaScript(expression, &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(main.debugTexts.size(), 2);
        QCOMPARE(main.debugTexts.at(0), "JavaScript语句:" + expression);
        QVERIFY2(main.debugTexts.at(1).startsWith("JavaScript错误:"),
                 qPrintable(main.debugTexts.at(1)));
    }

    void debugTextsWhenOn()
    {
        FakeMainWindow main;
        g_hMainWnd = &main;
        g_strUserName = "li";
        EvalJavaScript("'UserName()'+1");
        QVERIFY(main.debugTexts.isEmpty());
        g_bDebugMessages = 1;
        EvalJavaScript("'UserName()'+1");
        QCOMPARE(main.debugTexts,
                 QStringList({"JavaScript语句:'UserName()'+1", "JavaScript结果:li1"}));
    }

    // A designer's script with a value put in, judged by the script engine: the result is the
    // value (a text stays a text, "6*7" is never 42) and nothing else runs. "!" starts the reason
    // of a text that takes no value: it is refused and never run. Each text runs with every
    // hostile value; the same filled text is also run on an engine of the test's own with a
    // canary evil() that notes a call.
    void valuesAreValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QList<QPair<const char *, QString>> texts = {
            {"regular expression after if", QStringLiteral("if (1) /[']/; ?V")},
            {"regular expression after while head", QStringLiteral("var n = 0; while (n++ < 1) /'/.test('a'); ?V")},
            {"regular expression at the start", QStringLiteral("/'/.test('a'); ?V")},
            {"regular expression after a block", QStringLiteral("if (1) { } /[a']/.test('a') ? ?V : 0")},
            {"division after brackets", QStringLiteral("(4)/2 == 2 ? ?V : 0")},
            {"division after an object", QStringLiteral("var x = {} / 2; ?V")},
            {"single-quoted string", QStringLiteral("'?V'")},
            {"double-quoted string", QStringLiteral("\"?V\"")},
            {"string stays one operand", QStringLiteral("'x?V'.slice(1)")},
            {"string with two values", QStringLiteral("'?V#?V'.split('#')[1]")},
            {"template text", QStringLiteral("`?V`")},
            {"template substitution", QStringLiteral("`${?V }`")},
            {"object in a substitution", QStringLiteral("`${ {a: ?V }.a }`")},
            {"object literal", QStringLiteral("({k: ?V }).k")},
            {"array", QStringLiteral("[?V][0]")},
            {"argument", QStringLiteral("(function (a) { return a; })(?V)")},
            {"after comments", QStringLiteral("/* ?V */ 1 // ?V\n, ?V")},
            {"after a word", QStringLiteral("(function () { return?V })()")},
        };
        // ("}" and "|" right after a name are still read as part of it here: a space ends it.)
        for (const auto &[textName, text] : texts)
            for (const auto &[valueName, value] : hostileScriptValues())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(textName, valueName)))
                    << text << value << value;
        // A "/" whose reading the lexer cannot tell, a value inside a regular expression and a
        // reference escaped by a backslash take no value, whatever it holds.
        const QList<QPair<const char *, QString>> refused = {
            {"inside a regular expression", QStringLiteral("if (true) /?V/.test('a')")},
            {"after a function's block", QStringLiteral("function f() {} /'/; ?V")},
            {"after an unopened bracket", QStringLiteral("1) /'/; ?V")},
            {"after a labelled block", QStringLiteral("a: {} /'/; ?V")},
            {"escaped in a string", QStringLiteral("'a\\?V'")},
            {"escaped in a template", QStringLiteral("`a\\?V`")},
        };
        for (const auto &[textName, text] : refused)
            for (const QString &value : {QStringLiteral("a/;evil();/"), QStringLiteral("x")})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(textName, value))) << text << value
                                                                                         << QStringLiteral("!");
        // Numbers in code are numbers; in a string they are the text as typed.
        QTest::newRow("number in code") << "?V * 2" << "1e3" << "2000";
        QTest::newRow("leading zeros in code") << "?V + 1" << "00012" << "13";
        QTest::newRow("leading zeros in a string") << "'?V'" << "00012" << "00012";
        QTest::newRow("number in a template") << "`?V`" << "1e3" << "1e3";
        QTest::newRow("negative") << "1-?V" << "-3" << "4";
        QTest::newRow("built-in beside a value") << "CurUser() + '|' + ?V + '|CurUser()'" << "CurUser()"
                                                 << "li|CurUser()|li";
    }
    void valuesAreValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        g_strUserName = "li";
        NamedValues values;
        values.insert(QStringLiteral("V"), value);
        const FilledText filled = FillDesignerText(text, values.lookup(), ParamLiteral::Script, true);
        if (expected.startsWith(u'!')) {
            QVERIFY2(filled.refusal.startsWith(QStringLiteral("参数?V")), qPrintable(filled.refusal));
            QCOMPARE(filled.text, QString());
            return;
        }
        QVERIFY2(filled.ok(), qPrintable(filled.refusal));
        bool ok = false;
        QCOMPARE(EvalFilledJavaScript(filled.text, filled.bindings, &ok), expected);
        QVERIFY2(ok, qPrintable(filled.text));

        QJSEngine engine;
        QJSValue scope = engine.globalObject();
        for (const ScriptBinding &binding : filled.bindings)
            scope.setProperty(binding.name, binding.number ? QJSValue(binding.value.toDouble()) : QJSValue(binding.value));
        engine.evaluate(QStringLiteral("var evilCalled = false; function evil() { evilCalled = true; return ''; }"));
        const QJSValue result = engine.evaluate(filled.text);
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QVERIFY2(!scope.property(QStringLiteral("evilCalled")).toBool(), qPrintable(filled.text));
    }

    void endlessLoopIsInterrupted()
    {
        FakeMainWindow main;
        g_hMainWnd = &main;
        g_bDebugMessages = 1;
        QElapsedTimer timer;
        timer.start();
        bool ok = true;
        QCOMPARE(EvalJavaScript("while(true){}", &ok), QString());
        QVERIFY(!ok);
        QVERIFY2(timer.elapsed() < kScriptTimeLimitMs + 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(main.debugTexts.last(), QStringLiteral("JavaScript错误:JavaScript执行超时"));
        // The next evaluation runs normally.
        QCOMPARE(EvalJavaScript("1+2", &ok), QStringLiteral("3"));
        QVERIFY(ok);
    }

    // A script that takes more than the memory bound in its first statement and then loops ends at
    // the memory bound, not at the time limit: the growth counts from before it started.
    void memoryBoundCountsFromTheStart()
    {
        ScriptEnd end = ScriptEnd::Done;
        QCOMPARE(EvalFilledJavaScript(QStringLiteral("var kept = new ArrayBuffer(320 * 1024 * 1024); while (true) {}"),
                                      {}, nullptr, &end),
                 QString());
        QCOMPARE(int(end), int(ScriptEnd::OverMemory));
    }
};

QTEST_GUILESS_MAIN(TestScriptEval)
#include "tst_scripteval.moc"
