// The program's message boxes show their texts as the text they are: a database or server message
// that holds markup is not drawn as markup, and a text too long for the screen (the refused rows
// of an import) scrolls inside a box that keeps its buttons on the screen. The boxes are the real
// widget prompt's, answered as they open; what each draws is read from its text label.
#include "platform/Prompt.h"
#include "platform/gui/WidgetPrompt.h"
#include "tests/common/InterfaceWatch.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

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

    void longTextScrollsInsideTheScreen()
    {
        QString text = QStringLiteral("请求数据失败:\r\n共有2000行不能导入,没有导入任何数据");
        for (int row = 2; row <= 2001; ++row)
            text += QStringLiteral("\n第%1行: CADORecordset Error 'abc' is not a number.").arg(row);
        platform::WidgetPrompt prompt;
        QRect box, okButton, screen;
        QString shown;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, [&] {
            auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            answer.stop();
            QTest::qWait(50); // laid out and placed
            box = modal->frameGeometry();
            screen = modal->screen()->availableGeometry();
            QAbstractButton *ok = modal->button(QMessageBox::Ok);
            okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            shown = modal->text();
            ok->click();
        });
        answer.start();
        QWidget owner;
        QCOMPARE(prompt.messageBox(&owner, text, QStringLiteral("提示"), platform::MB_OK), platform::IDOK);
        QCOMPARE(shown, text);
        QVERIFY2(box.height() <= screen.height(), qPrintable(QStringLiteral("%1 > %2").arg(box.height()).arg(screen.height())));
        QVERIFY2(screen.contains(okButton.center()),
                 qPrintable(QStringLiteral("确定 at %1,%2").arg(okButton.center().x()).arg(okButton.center().y())));
    }
};

QTEST_MAIN(TestMessageBoxText)
#include "tst_messageboxtext.moc"
