/*
 * Checks the lookup of control kinds by class name, the selection of a combo entry by its text,
 * and the routing of startup texts. The object lookups are fed small classes whose names alone
 * decide the result. For the routing, two receivers play the login and main windows and record
 * what reaches them, first with no window set, then with both, then after the login window is
 * gone.
 */
#include "shell/ComboUtils.h"
#include "foundation/ControlKinds.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Stand-ins with the class names of real controls.
class CStaticCh : public QLabel {
    Q_OBJECT
};
class CEditCh : public QLineEdit {
    Q_OBJECT
};
// Derives from a class the lookup knows but has a name it doesn't, to show that the base class is
// not consulted.
class CMyEdit : public CEditCh {
    Q_OBJECT
};
class CMyLog : public QWidget {
    Q_OBJECT
};
class CTransparentStatic : public QLabel {
    Q_OBJECT
};
class CButton : public QPushButton {
    Q_OBJECT
};

// Records the texts of WM_SETRANGE / WM_SETPOS.
class TextReceiver : public QObject {
public:
    QStringList texts;
    QList<LPARAM> numbers;

protected:
    // Consumes just the two text messages and answers 1. The text comes out of wParam through
    // TakeStartupText and the number is lParam; other events go on to QObject.
    bool event(QEvent *e) override
    {
        auto *m = platform::asWindowMessage(e);
        if (m && (m->message() == WM_SETRANGE || m->message() == WM_SETPOS)) {
            texts.append(TakeStartupText(m->wParam));
            numbers.append(m->lParam);
            m->result = 1;
            return true;
        }
        return QObject::event(e);
    }
};

class TestControlKinds : public QObject {
    Q_OBJECT
private slots:
    void kindOfEveryClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("kind");
        const QList<QPair<const char *, int>> table = {
            {"CMyLog", 0},           {"CStaticCh", 1},       {"CGroupBox", 2},
            {"CEditCh", 3},          {"CRichEditCh", 4},     {"CCheckButton", 5},
            {"CListBoxCh", 6},       {"CDateTimeCtrlCh", 7}, {"CGridCtrl", 8},
            {"CPictureCh", 9},       {"COleContainer", 10},  {"CRadioBtn", 11},
            {"CWBButton", 12},       {"CCoolTabCtrl", 13},   {"CTabCtrlTemplate", 14},
            {"CChartView", 15},      {"CCheckListBoxCh", 20}, {"CTreeCtrlCh", 21},
            {"CSelfListCtrl", 22},   {"CSheetFormView", 23}, {"CDTHtmlView", 24},
            {"CIconView", 25},       {"CObjectHtml", 26},    {"CGridList", 27},
            {"CProgress", 28},       {"CButton", 255},       {"ceditch", 255},
            {"", 255},
        };
        // A data row needs a visible name, so the row for the empty class name is called "empty".
        for (const auto &[name, kind] : table)
            QTest::newRow(*name ? name : "empty") << QString::fromLatin1(name) << kind;
    }
    void kindOfEveryClass()
    {
        QFETCH(QString, className);
        QFETCH(int, kind);
        QCOMPARE(ControlKindOfClass(className), kind);
    }

    void kindOfObjects()
    {
        CStaticCh label;
        CMyLog window;
        QPushButton plain;
        CEditCh edit;
        CMyEdit derived;
        QCOMPARE(GetControlKind(&label), int(CK_STATIC));
        QCOMPARE(GetControlKind(&window), int(CK_DIALOG));
        QCOMPARE(GetControlKind(&edit), int(CK_EDIT));
        QCOMPARE(GetControlKind(&plain), int(CK_NONE));
        QCOMPARE(GetControlKind(&derived), int(CK_NONE)); // only exact names count
        // Null gives -1, which keeps "no object" apart from CK_NONE for an object of unknown
        // class.
        QCOMPARE(GetControlKind(nullptr), -1);
    }

    void navItemKinds()
    {
        CStaticCh label;
        CTransparentStatic item;
        CButton button;
        QLabel other;
        QCOMPARE(GetNavItemKind(&label), 1);
        // Navigation items have a numbering of their own. Here CTransparentStatic is 9 and CButton
        // 12, while ControlKindOfClass gives 9 to CPictureCh and 255 to CButton.
        QCOMPARE(GetNavItemKind(&item), 9);
        QCOMPARE(GetNavItemKind(&button), 12);
        QCOMPARE(GetNavItemKind(&other), 255);
        QCOMPARE(GetNavItemKind(nullptr), -1);
    }

    void selectComboString()
    {
        QComboBox box;
        QVERIFY(!SelectComboString(QStringLiteral("a"), &box));
        box.addItems({"a", "b", "b"});
        box.setCurrentIndex(0);
        QVERIFY(SelectComboString(QStringLiteral("b"), &box));
        // "b" stands at 1 and 2; the first match is selected.
        QCOMPARE(box.currentIndex(), 1);
        // The comparison is case-sensitive, and a failed search leaves the selection at 1.
        QVERIFY(!SelectComboString(QStringLiteral("B"), &box));
        QCOMPARE(box.currentIndex(), 1);
        QVERIFY(!SelectComboString(QStringLiteral("a"), nullptr));
    }

    void startupTextGoesToLoginWhileOpen()
    {
        TextReceiver main;
        // Created on the heap because the test deletes it halfway to act as a login window that
        // closes.
        auto *login = new TextReceiver;
        StartupTextTargets &targets = startupTextTargets();

        SendStartupText(QStringLiteral("无主窗口")); // no main window: nothing sent
        PostProgressText(1, QStringLiteral("无主窗口"));

        targets.mainWindow = &main;
        targets.loginWindow = login;
        SendStartupTextEx(100, QStringLiteral("正在连接数据库..."));
        QCOMPARE(login->texts, QStringList{QStringLiteral("正在连接数据库...")});
        QCOMPARE(login->numbers, QList<LPARAM>{100});
        QVERIFY(main.texts.isEmpty());

        delete login; // the login window closed
        // targets.loginWindow is not reset by the test, yet the text must now reach the main
        // window.
        SendStartupText(QStringLiteral("就绪"));
        QCOMPARE(main.texts, QStringList{QStringLiteral("就绪")});

        PostProgressText(42, QStringLiteral("发送数据"));
        QCOMPARE(main.texts.size(), 1); // posted: not yet delivered
        // Delivers what is queued for this receiver, so the posted text arrives without a running
        // event loop.
        QCoreApplication::sendPostedEvents(&main);
        QCOMPARE(main.texts.last(), QStringLiteral("发送数据"));
        QCOMPARE(main.numbers.last(), LPARAM(42));
        // The targets outlive this function but main doesn't, so the pointer is cleared before it
        // would dangle.
        targets.mainWindow = nullptr;
    }
};

QTEST_MAIN(TestControlKinds)
#include "tst_controlkinds.moc"
