#include "FakePanel.h"
#include "foundation/ScriptEval.h"
#include "foundation/Session.h"

#include <QElapsedTimer>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestScriptEval)
#include "tst_scripteval.moc"
