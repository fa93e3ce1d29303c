// The program's message boxes show their texts as the text they are: a database or server message
// that holds markup is not drawn as markup. The boxes are the real widget prompt's, answered as
// they open; what each draws is read from its text label.
#include "platform/Prompt.h"
#include "platform/gui/WidgetPrompt.h"
#include "tests/common/InterfaceWatch.h"

#include <QApplication>
#include <QTest>

class TestMessageBoxText : public QObject {
    Q_OBJECT
private slots:
    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // what the box draws; the text itself when empty
        QTest::newRow("img") << QStringLiteral("<img src=x onerror=\"a()\">数据库错误") << QString();
        QTest::newRow("script end") << QStringLiteral("</script><script>a()</script>") << QString();
        QTest::newRow("attribute end") << QStringLiteral("\"'><svg onload=a()>") << QString();
        QTest::newRow("bold first line") << QStringLiteral("<b>请求数据失败</b>\r\n第二行")
                                         << QStringLiteral("<b>请求数据失败</b>\n第二行");
        QTest::newRow("ampersand entity") << QStringLiteral("A &amp; B &lt;") << QString();
        QTest::newRow("CDATA end") << QStringLiteral("x]]>y") << QString();
        QTest::newRow("U+0001") << (QStringLiteral("a") + QChar(1) + u'b') << QString();
        QTest::newRow("vertical tab") << (QStringLiteral("a") + QChar(0x0b) + u'b') << QString();
        QTest::newRow("U+FFFF") << (QStringLiteral("a") + QChar(0xffff) + u'b') << QString();
    }
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        platform::WidgetPrompt prompt;
        InterfaceWatch watch;
        QWidget owner;
        QCOMPARE(prompt.messageBox(&owner, text, QStringLiteral("提示"), platform::MB_OK), platform::IDOK);
        QCOMPARE(watch.boxes, QStringList{text});
        QCOMPARE(watch.boxesShown, QStringList{shown.isEmpty() ? text : shown});
    }
};

QTEST_MAIN(TestMessageBoxText)
#include "tst_messageboxtext.moc"
