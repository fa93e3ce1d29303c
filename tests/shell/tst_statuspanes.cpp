// The status-bar pane controls: the scrolling company text, the icon pane and the animation.
#include "shell/CStaticChildCtrl.h"
#include "shell/CStatusCtrl.h"
#include "shell/CStatusbarAnimate.h"

#include <QTest>

class TestStatusPanes : public QObject {
    Q_OBJECT
private slots:
    void companyTextScrollsAndTakesPendingText()
    {
        CStaticChildCtrl text;
        text.resize(100, 16);
        text.SetCurrentText(QStringLiteral("公司"));
        text.StartScrolling();
        QCOMPARE(text.TextPosition(), 100); // just beyond the right edge
        text.ScrollStep();
        QCOMPARE(text.TextPosition(), 99);
        text.SetPendingText(QStringLiteral("新的公司名称"));
        const int width = text.fontMetrics().horizontalAdvance(QStringLiteral("公司"));
        while (text.TextPosition() >= -width)
            text.ScrollStep();
        QCOMPARE(text.CurrentText(), QStringLiteral("公司")); // still leaving the pane
        text.ScrollStep(); // it has left: back to the right edge with the pending text
        QCOMPARE(text.TextPosition(), 99);
        QCOMPARE(text.CurrentText(), QStringLiteral("新的公司名称"));
    }

    void timerKeepsTheTextMoving()
    {
        CStaticChildCtrl text;
        text.resize(100, 16);
        text.SetCurrentText(QStringLiteral("公司"));
        text.show();
        text.StartScrolling();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        QTRY_VERIFY(text.TextPosition() < 95);
    }

    void iconPane()
    {
        CStatusCtrl pane;
        QVERIFY(!pane.HasIcon());
        pane.SetIcon(370);
        QVERIFY(pane.HasIcon());
        pane.SetIcon(1); // unknown icon: none
        QVERIFY(!pane.HasIcon());
    }

    void animationPlaysClip303Only()
    {
        CStatusbarAnimate animation;
        QVERIFY(!animation.Open(1));
        QVERIFY(!animation.IsPlaying());
        QVERIFY(animation.Open(CStatusbarAnimate::kClipId));
        QVERIFY(animation.IsPlaying());
        animation.Stop();
        QVERIFY(!animation.IsPlaying());
    }
};

QTEST_MAIN(TestStatusPanes)
#include "tst_statuspanes.moc"
