// The about box's texts from system.ini and the link control's open, tip and failure box.
#include "shell/CAboutDlg.h"
#include "shell/CLinkLabel.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/ShownText.h"
#include "tests/common/TempHome.h"
#include "foundation/ProcessFacts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// The tests share one temporary home, so settings written by one remain for the next. Qt Test runs
// the slots in declaration order, which is why missingKeysLeaveEmptyTexts has to delete the
// settings file itself.
class TestAboutDlg : public QObject {
    Q_OBJECT
    TempHome home;

    // Returns a marker instead of an empty string when no label has that object name. An absent
    // label therefore can't pass for one that is present but empty, which
    // missingKeysLeaveEmptyTexts depends on.
    static QString textOf(QWidget &dialog, const char *id)
    {
        auto *label = dialog.findChild<QLabel *>(QLatin1String(id));
        return label ? ShownText(label) : QStringLiteral("<missing>");
    }

private slots:
    void initTestCase() { g_process.ProgramDir = home.path(); }
    // Runs after every test and every data row, even a failed one. The opener in linkOpensTarget
    // captures a local list by reference, so it must not stay installed once that test returns.
    void cleanup() { CLinkLabel::SetOpener(nullptr); }

    void showsVersionAndCompanyTexts()
    {
        WriteSetting(kBaseSet, QStringLiteral("CopyRight"), QStringLiteral("版权所有"));
        WriteSetting(kBaseSet, QStringLiteral("CompanyName"), QStringLiteral("<b>某某公司</b>"));
        WriteSetting(kBaseSet, QStringLiteral("NetAddress"), QStringLiteral("http://example.com"));
        WriteSetting(kBaseSet, QStringLiteral("Tel"), QStringLiteral("电话:123"));
        CAboutDlg dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("100"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("关于我们"));
        QCOMPARE(textOf(dialog, "1046"), QStringLiteral("版本:1.0"));
        QCOMPARE(textOf(dialog, "1047"), QStringLiteral("版权所有"));
        // Texts from the settings are never drawn as markup.
        QCOMPARE(textOf(dialog, "1048"), QStringLiteral("<b>某某公司</b>"));
        // Goes over every label of the dialog, not just 1048, so a label added later is held to
        // the same rule.
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            QCOMPARE(ShownText(label), label->text());
        QCOMPARE(textOf(dialog, "1049"), QStringLiteral("http://example.com"));
        QCOMPARE(textOf(dialog, "1050"), QStringLiteral("电话:123"));
        QCOMPARE(dialog.Link()->URL(), QStringLiteral("http://example.com"));
        QCOMPARE(dialog.Link()->toolTip(), QStringLiteral("点击访问我们的网站"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("1"));
        QVERIFY(ok && ok->isDefault());
        QCOMPARE(ok->text(), QStringLiteral("确定"));
    }

    void missingKeysLeaveEmptyTexts()
    {
        QFile::remove(SettingsFilePath());
        CAboutDlg dialog;
        // QCOMPARE treats a null QString and an empty one as equal, so this passes for a label
        // that exists and has no text.
        QCOMPARE(textOf(dialog, "1047"), QString());
        QCOMPARE(dialog.Link()->URL(), QString());
    }

    void linkOpensTarget()
    {
        QStringList opened;
        // Replaces the real opening, so no browser starts, and keeps each target for the check
        // below. Returning kOpened makes the link take the success path.
        CLinkLabel::SetOpener([&](const QString &target) {
            opened << target;
            return CLinkLabel::kOpened;
        });
        ScriptedPrompt prompt;
        CLinkLabel link;
        link.SetURL(QStringLiteral("http://example.com"));
        QCOMPARE(link.TipText(), QStringLiteral("http://example.com")); // tip follows an empty tip
        // The link is never shown and has no layout, so it gets a size here; the click at (5, 5)
        // must fall inside it.
        link.resize(100, 20);
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opened, QStringList{"http://example.com"});
        QCOMPARE(link.IsVisited(), 1);
        QVERIFY(prompt.boxes.isEmpty());
    }

    void failureShowsWarning_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The texts are compared in full, so the blank after "occurred." in the sharing row
        // counts.
        QTest::newRow("sharing") << 26 << "Unable to open hyperlink:\n\nA sharing violation occurred. ";
        // A code without a text of its own appears as a number in the message: 1 gives "Unknown
        // Error (1)".
        QTest::newRow("unknown") << 1 << "Unable to open hyperlink:\n\nUnknown Error (1) occurred.";
        QTest::newRow("no association")
            << 31 << "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.";
    }
    void failureShowsWarning()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        CLinkLabel::SetOpener([code](const QString &) { return code; });
        ScriptedPrompt prompt;
        CLinkLabel link;
        link.SetURL(QStringLiteral("nowhere"));
        // Calls the handler directly, so this test needs neither a size nor a mouse event.
        link.OnClicked();
        QCOMPARE(link.IsVisited(), 0);
        QCOMPARE(prompt.texts(), QStringList{text});
        // The mask leaves only the icon bits, so the choice of buttons in the box doesn't affect
        // the check.
        QCOMPARE(prompt.boxes[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONEXCLAMATION));
    }

    void hoverEntersAndLeaves()
    {
        CLinkLabel link;
        link.SetURL(QStringLiteral("http://example.com"));
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // sendEvent delivers before it returns, so the hover state can be checked at once without
        // an event loop.
        QCoreApplication::sendEvent(&link, &enter);
        QCOMPARE(link.IsHovered(), 1);
        QVERIFY(link.font().underline());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&link, &leave);
        QCOMPARE(link.IsHovered(), 0);
        QVERIFY(!link.font().underline());
    }
};

QTEST_MAIN(TestAboutDlg)
#include "tst_aboutdlg.moc"
