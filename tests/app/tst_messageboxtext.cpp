// The program's message boxes show their texts as the text they are: a database or server message
// that holds markup is not drawn as markup. The boxes are the real widget prompt's, answered as
// they open.
#include "platform/Prompt.h"
#include "platform/gui/WidgetPrompt.h"
#include "tests/common/InterfaceWatch.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

class TestMessageBoxText : public QObject {
    Q_OBJECT
private slots:
    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("img") << QStringLiteral("<img src=x onerror=\"a()\">数据库错误");
        QTest::newRow("script end") << QStringLiteral("</script><script>a()</script>");
        QTest::newRow("attribute end") << QStringLiteral("\"'><svg onload=a()>");
        QTest::newRow("bold first line") << QStringLiteral("<b>请求数据失败</b>\r\n第二行");
        QTest::newRow("ampersand entity") << QStringLiteral("A &amp; B &lt;");
        QTest::newRow("CDATA end") << QStringLiteral("x]]>y");
        QTest::newRow("U+0001") << (QStringLiteral("a") + QChar(1) + u'b');
        QTest::newRow("vertical tab") << (QStringLiteral("a") + QChar(0x0b) + u'b');
        QTest::newRow("U+FFFF") << (QStringLiteral("a") + QChar(0xffff) + u'b');
    }
    void plainText()
    {
        QFETCH(QString, text);
        platform::WidgetPrompt prompt;
        InterfaceWatch watch;
        QWidget owner;
        QCOMPARE(prompt.messageBox(&owner, text, QStringLiteral("提示"), platform::MB_OK), platform::IDOK);
        QCOMPARE(watch.boxes, QStringList{text});
        QCOMPARE(watch.boxFormats, QList<Qt::TextFormat>{Qt::PlainText});
    }
};

QTEST_MAIN(TestMessageBoxText)
#include "tst_messageboxtext.moc"
