// The main window on a fresh program folder: start-up on the embedded database through the login,
// caption, tabs with the sheet view, progress strip and status panes, the user's menu, automatic
// transactions and the exit.
#include "app/ClientParts.h"
#include "data/CDataGateway.h"
#include "data/KeepAliveTimer.h"
#include "data/ObjectArchive.h"
#include "data/PacketHeader.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "navigation/CLumoView.h"
#include "panel/CSheetFormView.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/CStaticChildCtrl.h"
#include "shell/CStatusCtrl.h"
#include "shell/CStatusbarAnimate.h"
#include "shell/CWndTab.h"
#include "tests/app/RecordingReminders.h"
#include "foundation/AutoTransactions.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/StartupText.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/NetClient.h"
#include "foundation/ProcessFacts.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {

// Every node gets ReadOnly, NoAdd and NoDelete set to 1. A sheet that ends up with 0 in these
// fields therefore did not take its rights from the node, which is how nodeRulesDecideWhatOpens()
// tells type 5 from type 2.
UserFunctionNode node(int id, int parent, int type, const QString &name, int showType = 0,
                      int show = 1)
{
    UserFunctionNode n;
    n.ID = id;
    n.ParentID = parent;
    n.NodeType = type;
    n.NodeName = name;
    n.ShowType = showType;
    n.NodeShow = show;
    n.ReadOnly = 1;
    n.NoAdd = 1;
    n.NoDelete = 1;
    return n;
}

// The rights tree of the tests: a plain top node with three windows, a hidden window, an orphan.
UserFunctionTree sampleTree()
{
    // The ids double as the command ids that openModule() hands to OnCommand(). Node 13 has
    // ShowType 1 and goes to the pop-up runner instead of a tab, node 30 names a parent 99 that is
    // not in the list, and node 40 of type 3 opens nothing.
    return {node(10, 0, 0, "销售"),     node(11, 10, 2, "订单"), node(12, 10, 2, "客户"),
            node(13, 10, 2, "发货", 1), node(20, 0, 5, "隐藏窗口"), node(30, 99, 2, "孤儿"),
            node(40, 0, 3, "数据集")};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and all of them share one
// application, one frame and one temporary folder. Each method that depends on tabs or the rights
// tree therefore sets the tree itself and calls closeModuleTabs() first. closingAsksAndBacksUp()
// has to stay the last test, since it really closes the shared frame. Methods that need a
// throwaway frame build a local CMainFrame.
class TestMainFrame : public QObject {
    Q_OBJECT
    TempHome home;
    // Members are destroyed in reverse order, so the folder declared above outlives the
    // application that keeps its database there.
    CClientApp app;
    // Borrowed from app once InitInstance() has succeeded, null before that, and not deleted here.
    CMainFrame *frame = nullptr;
    // The frame holds a pointer to this object, yet it is destroyed before app. ExitInstance() in
    // cleanupTestCase() runs ahead of both destructors.
    RecordingReminderManager reminders;

    CSplitterTabWnd *tabs() const { return frame->TabbedClient(); }
    int shownModule() const
    {
        // The cast result is used unchecked, so this may be called only while the sheet view is a
        // CSheetFormView.
        return qobject_cast<CSheetFormView *>(tabs()->SheetView())->Panel().ModelId;
    }

    // The next request a client sends to the server, read from the wire; the connection is then
    // closed without a reply. The loop keeps turning: the sending worker reports its progress to
    // this thread synchronously.
    static std::unique_ptr<CSendData> takeRequest(QTcpServer &server)
    {
        // qWaitFor() runs the event loop while it waits, up to 10 seconds. A timeout gives a null
        // pointer, which the callers check with QVERIFY.
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 10000))
            return nullptr;
        // The socket is a child of the server, but deleting it here is sound because a QObject
        // leaves its parent when it dies. The end of this method thus closes the connection.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray bytes;
        PacketHeader header;
        // TCP may deliver a request in pieces, so each poll appends what has arrived and tries
        // again. With a header.Length of 50 the packet is complete once kPacketHeaderSize + 50
        // bytes are in; the length does not include the header itself.
        const auto complete = [&] {
            bytes += socket->readAll();
            return PacketHeader::FromBytes(bytes, &header)
                && bytes.size() >= kPacketHeaderSize + header.Length;
        };
        // header is filled by the lambda, so it may be read only after the wait has succeeded; the
        // order of the two conditions ensures that.
        if (!QTest::qWaitFor(complete, 10000) || header.IsCompressed()) // these requests are short
            return nullptr;
        return ObjectAs<CSendData>(BytesToObject(bytes.mid(kPacketHeaderSize, header.Length)));
    }

    void openModule(int id)
    {
        // The command id is the node id of the rights tree.
        frame->OnCommand(id);
        QCoreApplication::processEvents(); // WM_CREATESHEET is posted
    }

    void closeModuleTabs()
    {
        // Closes from the right end. With three tabs, tab 2 is selected and removed, then tab 1,
        // and the loop stops when only the navigation tab 0 is left and current.
        while (tabs()->CurrentTab() != 0 || tabs()->TabCount() > 1) {
            tabs()->SelectTab(tabs()->TabCount() - 1);
            SendMessage(frame, WM_REMOVESHEET);
        }
    }

private slots:
    void initTestCase()
    {
        // Must be set before InitInstance(), which places the default database in this folder.
        g_process.ProgramDir = home.path();
        // The backup made on exit in closingAsksAndBacksUp() is written here.
        QDir(home.path()).mkpath(QStringLiteral("BackUp"));
        QDir(home.path()).mkpath(QStringLiteral("SQL"));
        // The program folder's pictures, as the build lays them out.
        const QString resources = qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/files");
        QDir(home.path()).mkpath(QStringLiteral("Res"));
        for (const QString &name : {QStringLiteral("background.jpg"), QStringLiteral("MainIcon.ico")})
            QFile::copy(resources + QLatin1Char('/') + name, home.file(QStringLiteral("Res/") + name));
        InstallClientParts();
        // The login of the navigation view's first update: the administrator's default password.
        ScriptedPrompt login;
        // Queued before InitInstance() because the dialog comes up during that call. The script
        // finds the controls by object name and waits until OK is enabled, as a click on a
        // disabled button does nothing. If that takes over 30 seconds it returns 0, the value of
        // QDialog::Rejected.
        login.dialogs.enqueue([](QObject *dialog) {
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1"));
            if (!QTest::qWaitFor([ok] { return ok->isEnabled(); }, 30000))
                return 0;
            dialog->findChild<QLineEdit *>(QStringLiteral("1003"))->setText(QStringLiteral("619"));
            ok->click();
            // click() runs its handlers before it returns, so the dialog's result is already set
            // here.
            return static_cast<QDialog *>(dialog)->result();
        });
        QVERIFY(app.InitInstance());
        // A clean start shows no message box; if one did come up, its text becomes the failure
        // message.
        QVERIFY2(login.boxes.isEmpty(), qPrintable(login.texts().join(QLatin1Char('|'))));
        frame = app.MainFrame();
        frame->SetReminderManager(&reminders);
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        // The progress strip does not exist until the start step has run from the event loop. The
        // pane and progress tests below use it without waiting again.
        QTRY_VERIFY_WITH_TIMEOUT(frame->ProgressStatus() != nullptr, 30000); // the start step has run
    }

    void startsOnTheEmbeddedDatabase()
    {
        QVERIFY(QFileInfo::exists(home.file(CClientApp::kDefaultDatabaseFile)));
        QVERIFY(frame->DataGateway().UseConnection()->IsOpen());
        // Compares addresses: requests go through the frame's own gateway object, not through a
        // second one.
        QCOMPARE(RequestGateway(), &frame->DataGateway());
        QCOMPARE(g_strUserName, QStringLiteral("管理员"));
        QCOMPARE(g_process.DbKind, 0);
    }

    void captionIsNameVersion()
    {
        QCOMPARE(g_strMainCaption, QStringLiteral("新管理系统"));
        QCOMPARE(frame->windowTitle(), QStringLiteral("新管理系统V1.0"));
        g_strMainCaption = QStringLiteral("进销存");
        // The caption is put together at the time of the call, from the current global name plus
        // the version, so changing the global is enough.
        QCOMPARE(CClientApp::MainCaption(), QStringLiteral("进销存V1.0"));
        // Puts the shared global back for the methods that follow.
        g_strMainCaption = QStringLiteral("新管理系统");
    }

    void toolbarHasTheButtonsInOrder()
    {
        // Controls carry their numeric ids as object names, which is what findChild() looks up.
        QToolBar *bar = frame->findChild<QToolBar *>(QStringLiteral("59392"));
        QVERIFY(bar);
        QStringList ids;
        // Separators are written as "|", so the single comparison below covers the grouping as
        // well as the order of the buttons.
        for (QAction *action : bar->actions())
            ids << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
        QCOMPARE(ids.join(QLatin1Char(' ')),
                 QStringLiteral("32871 32781 32771 | 32772 32773 32774 32775 32782 32783 | 32776 "
                                "32865 | 32778 32866 32779 57670 | 32872 32780"));
        QCOMPARE(bar->actions().first()->toolTip(), QStringLiteral("新建系统数据库"));
        QVERIFY(!bar->actions().first()->icon().isNull());
    }

    void statusPanesCreatedOnce()
    {
        QStatusBar *bar = frame->statusBar();
        // Counts every widget below the bar, so a pane, label or animation created a second time
        // would show up. The resize between the two calls makes the second one run with a changed
        // frame width.
        const int before = int(bar->findChildren<QWidget *>().size());
        frame->CreateStatusPanes();
        frame->resize(frame->width() - 10, frame->height());
        frame->CreateStatusPanes();
        QCOMPARE(int(bar->findChildren<QWidget *>().size()), before);
        QCOMPARE(int(bar->findChildren<CStatusCtrl *>().size()), 2);
        QCOMPARE(frame->UserPane()->text(), QStringLiteral("管理员,欢迎您"));
        // A QRect built from two points includes both corners: x runs from 2 to 166, which is a
        // width of 165.
        QCOMPARE(frame->UserPane()->geometry(), QRect(QPoint(2, 4), QPoint(166, bar->height() - 3)));
        // The company pane starts at 152, left of the user pane's right edge at 166, so the two
        // share 15 columns. right() is the last column inside, hence 706 - 152 + 1 = 555 pixels of
        // width.
        QCOMPARE(frame->CompanyPane()->geometry().left(), 152);
        QCOMPARE(frame->CompanyPane()->geometry().right(), 706);
        QCOMPARE(frame->Animation()->geometry().left(), 709);
        QCOMPARE(frame->Animation()->width(), 25);
        QCOMPARE(frame->ProgressStatus()->geometry().left(), 750);
        QCOMPARE(frame->ProgressStatus()->width(), 250);
        QCOMPARE(frame->ProgressStatus()->objectName(), QStringLiteral("313"));
    }

    void progressStripFollowsRangeAndPos()
    {
        auto *label = frame->findChild<QLabel *>(QStringLiteral("1067"));
        auto *progress = frame->findChild<QProgressBar *>(QStringLiteral("1075"));
        QVERIFY(label && progress);
        // The start-up text functions send to the window registered here, so it has to be set
        // before they are called.
        startupTextTargets().mainWindow = frame;
        // 65636 is 65536 + 100, and the bar ends up with a maximum of 100, which is what the low
        // 16 bits alone give.
        SendStartupTextEx(65636, QStringLiteral("正在读取数据"));
        QCOMPARE(label->text(), QStringLiteral("正在读取数据"));
        QCOMPARE(progress->maximum(), 100);
        QCOMPARE(progress->value(), 0);
        // This one is posted, not sent, so the value changes only when the event loop runs; that
        // is why the check retries. An empty text moves the bar and leaves the label as it was.
        PostProgressText(40, QString());
        QTRY_COMPARE_WITH_TIMEOUT(progress->value(), 40, 30000);
        QCOMPARE(label->text(), QStringLiteral("正在读取数据"));
        PostProgressText(60, QStringLiteral("第二步"));
        QTRY_COMPARE_WITH_TIMEOUT(progress->value(), 60, 30000);
        QCOMPARE(label->text(), QStringLiteral("第二步"));
        // A range of 0 shows an empty bar, not a busy one.
        SendStartupTextEx(0, QStringLiteral("无范围"));
        // QProgressBar draws a busy indicator when minimum and maximum are both 0, so the range
        // must not collapse.
        QVERIFY(progress->maximum() > progress->minimum());
        QCOMPARE(progress->value(), 0);
    }

    void userMenuFromRightsTree()
    {
        // RightsTree() gives a reference, so this replaces the frame's tree in place; the menu
        // follows only after BuildMainMenu().
        frame->RightsTree() = sampleTree();
        frame->BuildMainMenu();
        const QList<QAction *> top = frame->menuBar()->actions();
        // Of the four other candidates for the top level, 20 (type 5), 30 (missing parent) and 40
        // (type 3) are left out, and only 10 gets an entry.
        QCOMPARE(top.size(), 2); // 销售 and the help popup
        QCOMPARE(top[0]->text(), QStringLiteral("销售"));
        QVERIFY(top[0]->menu());
        QStringList children;
        for (QAction *action : top[0]->menu()->actions())
            children << action->objectName() + QLatin1Char(':') + action->text();
        // Node 13 is listed like its siblings: ShowType decides how a module opens, not whether
        // the menu shows it.
        QCOMPARE(children, QStringList({"11:订单", "12:客户", "13:发货"}));
        QCOMPARE(top[1]->text(), QStringLiteral("帮助"));
        QStringList help;
        for (QAction *action : top[1]->menu()->actions())
            help << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(help, QStringList({"32867", "-", "32868", "32869", "-", "57664"}));
    }

    // A node with the id 0 and ParentID cycles: the menu and the visibility walk end.
    void cyclicRightsTree()
    {
        CMainFrame other;
        // Node 0 is its own parent, 5 and 6 are each other's parent, and the second node with id 1
        // has itself as parent. Following ParentID without a guard would never end on these.
        other.RightsTree() = {node(0, 0, 2, "零"), node(1, 0, 0, "甲"), node(2, 1, 2, "乙"),
                              node(5, 6, 0, "环一"), node(6, 5, 2, "环二"), node(1, 1, 0, "重号")};
        other.BuildMainMenu();
        QCOMPARE(other.menuBar()->actions().first()->text(), QStringLiteral("甲"));
        // From 6 the walk goes to 5 and back to 6 without reaching the top, so the answer is 0.
        // Node 1 has an entry directly under 0 and gives 1.
        QCOMPARE(other.IsNodeChainVisible(6, 1), 0);
        QCOMPARE(other.IsNodeChainVisible(1, 1), 1);
    }

    void typeTwoNodeWithChildrenBecomesPopup()
    {
        CMainFrame other;
        // A type 2 node normally is a plain entry, like node 11 in sampleTree(). Here node 2 hangs
        // below node 1, so node 1 must become a submenu or its child could not be reached.
        other.RightsTree() = {node(1, 0, 2, "窗口"), node(2, 1, 2, "子窗口")};
        other.BuildMainMenu();
        QAction *first = other.menuBar()->actions().first();
        QCOMPARE(first->text(), QStringLiteral("窗口"));
        QVERIFY(first->menu());
        QCOMPARE(first->menu()->actions().first()->objectName(), QStringLiteral("2"));
    }

    void onlyTypeThreeKeepsDefaultMenu()
    {
        CMainFrame other;
        // Type 3 nodes produce no menu entry. With nothing else in the tree the built-in menu
        // stays, so the user is not left with an empty bar.
        other.RightsTree() = {node(1, 0, 3, "数据集")};
        other.BuildMainMenu();
        QCOMPARE(other.menuBar()->actions().first()->text(), QStringLiteral("文件(&F)"));
        QCOMPARE(other.menuBar()->actions().size(), 4);
    }

    void openingModulesAddsAndSelectsTabs()
    {
        frame->RightsTree() = sampleTree();
        closeModuleTabs();
        openModule(11);
        // Tab 0 is the navigation view, so one open module means two tabs and the module sits at
        // index 1.
        QCOMPARE(tabs()->TabCount(), 2);
        QCOMPARE(tabs()->Captions().at(1), QStringLiteral("× 订单"));
        QCOMPARE(tabs()->CurrentTab(), 1);
        QVERIFY(tabs()->IsSheetViewActive());
        QCOMPARE(frame->CurrentSheet().moduleId, 11);
        // Taken over from the node, where node() sets ReadOnly to 1.
        QCOMPARE(frame->CurrentSheet().readOnly, 1);
        QCOMPARE(shownModule(), 11);
        openModule(12);
        QCOMPARE(tabs()->TabCount(), 3);
        openModule(11); // already open: selected, not added
        QCOMPARE(tabs()->TabCount(), 3);
        QCOMPARE(tabs()->CurrentTab(), 1);
    }

    void nodeRulesDecideWhatOpens()
    {
        frame->RightsTree() = sampleTree();
        closeModuleTabs();
        openModule(30); // parent not in the rights tree
        QCOMPARE(tabs()->TabCount(), 1);
        openModule(40); // type 3
        QCOMPARE(tabs()->TabCount(), 1);
        openModule(20); // type 5: full rights
        QCOMPARE(tabs()->TabCount(), 2);
        // The node itself carries 1 in all three fields, so the zeros show that type 5 overrides
        // them.
        QCOMPARE(frame->CurrentSheet().readOnly, 0);
        QCOMPARE(frame->CurrentSheet().noAdd, 0);
        QCOMPARE(frame->CurrentSheet().noDelete, 0);

        SheetRecord popup;
        QObject *popupParent = nullptr;
        // The runner stores its arguments instead of showing a window. It captures local variables
        // by reference, so it must not stay installed beyond this method; InstallClientParts() is
        // called again below for that reason.
        CMainFrame::SetPopupRunner([&](QObject *parent, const SheetRecord &module) {
            popup = module;
            popupParent = parent;
        });
        // The request lives on the stack and travels as a pointer in lParam. This works because
        // SendMessage() returns only after the frame has handled it; a posted message would find
        // the pointer dangling.
        OpenModuleRequest request{frame, 13};
        QCOMPARE(SendMessage(frame, WM_BTNPRESSED, 0, LPARAM(&request)), LRESULT(1));
        InstallClientParts();
        QCOMPARE(popup.moduleId, 13);
        QCOMPARE(popupParent, static_cast<QObject *>(frame));
        QCOMPARE(tabs()->TabCount(), 2); // a pop-up opens no tab
    }

    void removeSheetShowsPreviousAndKeepsNavigationTab()
    {
        frame->RightsTree() = sampleTree();
        closeModuleTabs();
        SendMessage(frame, WM_REMOVESHEET); // navigation tab current: nothing
        QCOMPARE(tabs()->TabCount(), 1);
        openModule(11);
        openModule(12);
        openModule(20);
        QCOMPARE(SendMessage(frame, WM_REMOVESHEET), LRESULT(1));
        QCOMPARE(tabs()->TabCount(), 3);
        // The tabs were navigation, 11, 12 and 20. Removing index 3 selects its left neighbour at
        // index 2, which is module 12.
        QCOMPARE(tabs()->CurrentTab(), 2);
        QCOMPARE(frame->CurrentSheet().moduleId, 12);
        QCOMPARE(shownModule(), 12); // the sheet view switched back
        SendMessage(frame, WM_REMOVESHEET);
        SendMessage(frame, WM_REMOVESHEET);
        QCOMPARE(tabs()->TabCount(), 1);
        QCOMPARE(tabs()->CurrentTab(), 0);
        QVERIFY(!tabs()->IsSheetViewActive());
        // The navigation tab has no module, so the record keeps the last one. Code that reads
        // CurrentSheet() has to check IsSheetViewActive() to know whether a module is really
        // showing.
        QCOMPARE(frame->CurrentSheet().moduleId, 11); // left at the closed module
        SendMessage(frame, WM_REMOVESHEET);
        QCOMPARE(tabs()->TabCount(), 1);
    }

    void tabStripGeometryAndClicks()
    {
        frame->RightsTree() = sampleTree();
        closeModuleTabs();
        openModule(11);
        openModule(12);
        CWndTab *strip = tabs()->TabStrip();
        // Measures the tabs again for the present captions, before the positions below are read.
        strip->UpdateWidths();
        QCOMPARE(strip->StripHeight(), 15);
        QCOMPARE(strip->Slant(), 7);
        QCOMPARE(strip->TabLeft(0), 20);
        const QFontMetrics metrics(strip->StripFont());
        // The width of a tab is its caption in the strip's font plus 6 pixels.
        QCOMPARE(strip->TabWidth(1), metrics.horizontalAdvance(QStringLiteral("× 订单")) + 6);
        // The first tab starts at 20, and each next one starts a slant of 7 plus the previous
        // width further on. With a first width of 50, tab 1 would start at 20 + 7 + 50 = 77.
        QCOMPARE(strip->TabLeft(1), 20 + 7 + strip->TabWidth(0));
        QCOMPARE(strip->TabLeft(2), strip->TabLeft(1) + 7 + strip->TabWidth(1));

        // x = 10 is left of the first tab's slant: nothing happens.
        tabs()->SelectTab(1);
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(10, 7));
        QCOMPARE(tabs()->CurrentTab(), 1);
        QCOMPARE(tabs()->TabCount(), 3);
        QCOMPARE(strip->HitTest(10), -1);

        // The text of the navigation tab selects it and never closes it.
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->TabLeft(0) + 7 + 2, 7));
        QCOMPARE(tabs()->CurrentTab(), 0);
        QCOMPARE(tabs()->TabCount(), 3);

        // With the first module tab current, a press 5 pixels into the second tab's text shows
        // the second tab, then closes it and shows the first again.
        tabs()->SelectTab(1);
        // Module 12 was opened last, so the record is set by hand to match the tab just selected.
        frame->CurrentSheet().moduleId = 11;
        // The caption begins after the slant, 7 pixels right of the tab's left edge. A press 5
        // pixels into it hits the close mark, while 11 pixels, used further down, is already past
        // it.
        const int textStart = strip->TabLeft(2) + 7;
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(textStart + 5, 7));
        QCOMPARE(tabs()->TabCount(), 2);
        QCOMPARE(tabs()->CurrentTab(), 1);
        QCOMPARE(frame->CurrentSheet().moduleId, 11);
        QCOMPARE(shownModule(), 11);

        // Beyond the close mark the press only selects.
        openModule(12);
        tabs()->SelectTab(1);
        frame->CurrentSheet().moduleId = 11;
        // The tab of module 12 was closed and opened again, so the positions are measured anew
        // before the next click.
        strip->UpdateWidths();
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->TabLeft(2) + 7 + 11, 7));
        QCOMPARE(tabs()->TabCount(), 3);
        QCOMPARE(tabs()->CurrentTab(), 2);
        QCOMPARE(frame->CurrentSheet().moduleId, 12);
    }

    void noDestroyLocksTheTab()
    {
        frame->RightsTree() = sampleTree();
        closeModuleTabs();
        openModule(11);
        // wParam names the module and lParam is 1 to lock, 0 to unlock. Locking takes the cross
        // out of the caption but leaves the space in front of the name.
        SendMessage(frame, WM_NODESTROY, 11, 1);
        QCOMPARE(tabs()->Captions().at(1), QStringLiteral(" 订单"));
        QCOMPARE(tabs()->Records().at(1).viewLock, 1);
        CWndTab *strip = tabs()->TabStrip();
        // The caption has become shorter, so the strip is measured again before a click position
        // is computed from it.
        strip->UpdateWidths();
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->TabLeft(1) + 7 + 3, 7));
        QCOMPARE(tabs()->TabCount(), 2); // locked: the close mark only selects
        // Unlocks the tab again, as the tabs are shared with the methods that follow.
        SendMessage(frame, WM_NODESTROY, 11, 0);
    }

    void autoTransactionFilter_data()
    {
        // The column names and types must match the QFETCH lines in autoTransactionFilter(), which
        // runs once for each row.
        QTest::addColumn<QString>("autoSet");
        QTest::addColumn<QString>("filter");
        QTest::newRow("two ids") << "<AUTOSET><ITEM AUTOID=\"3\"/><ITEM AUTOID=\"7\"/></AUTOSET>"
                                 << "(AutoID=3 or AutoID=7) and TransactionType=0";
        QTest::newRow("empty id skipped") << "<A><ITEM AUTOID=\"\"/><ITEM AUTOID=\"5\"/></A>"
                                          << "(AutoID=5) and TransactionType=0";
        // Without usable ids the id part is dropped altogether, brackets included, and the type
        // condition remains valid SQL on its own.
        QTest::newRow("empty") << "" << "TransactionType=0";
        // The outer element is not closed. Although an id of 3 can be seen in the text, none of it
        // is used.
        QTest::newRow("unreadable") << "<A><ITEM AUTOID=\"3\">" << "TransactionType=0";
        // An id that is not a number is put in quotes, so its "or" is compared as text and does
        // not become part of the condition.
        QTest::newRow("text id quoted") << "<A><ITEM AUTOID=\"1 or 1=1\"/></A>"
                                        << "(AutoID='1 or 1=1') and TransactionType=0";
    }
    void autoTransactionFilter()
    {
        QFETCH(QString, autoSet);
        QFETCH(QString, filter);
        QCOMPARE(AutoTransactionFilter(autoSet), filter);
    }

    void loadsAndArmsAutoTransactions()
    {
        CDbConnection &db = frame->DataGateway().DataService().Connection();
        // Three rows separate the two tests a transaction has to pass. 3 is in the set and has a
        // period of 30, so it is armed; 7 is in the set but its period is 0; 8 has a period but is
        // not in the set.
        QVERIFY(db.Execute(QStringLiteral(
            "insert into Auto(AutoID,TransactionName,TransactionType,RunCircle,StartTime) "
            "values(3,'库存提醒',0,30,'2026-01-02 08:00:00')")));
        QVERIFY(db.Execute(QStringLiteral(
            "insert into Auto(AutoID,TransactionName,TransactionType,RunCircle) values(7,'零周期',0,0)")));
        QVERIFY(db.Execute(QStringLiteral(
            "insert into Auto(AutoID,TransactionName,TransactionType,RunCircle) values(8,'别的',0,5)")));
        reminders.armed.clear();
        reminders.listFills = 0;
        frame->AutoSet() = QStringLiteral("<AUTOSET><ITEM AUTOID=\"3\"/><ITEM AUTOID=\"7\"/></AUTOSET>");
        // Stopped first, so that a playing animation further down can only come from this load.
        frame->Animation()->Stop();
        frame->LoadAutoTransactions();
        QCOMPARE(reminders.armed.size(), 1);
        QCOMPARE(reminders.armed[0].AutoID, 3);
        QCOMPARE(reminders.armed[0].TransactionName, QStringLiteral("库存提醒"));
        QCOMPARE(reminders.armed[0].RunCircle, 30);
        QCOMPARE(reminders.armed[0].StartTime,
                 QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
        QCOMPARE(reminders.listFills, 1);
        QCOMPARE(reminders.firstRunSchedules, 1);
        QTRY_VERIFY_WITH_TIMEOUT(frame->Animation()->IsPlaying(), 30000);

        // Nothing found: nothing armed, no animation.
        frame->Animation()->Stop();
        frame->AutoSet() = QStringLiteral("<A><ITEM AUTOID=\"99\"/></A>");
        frame->LoadAutoTransactions();
        // The count is still 1 from the first load: an empty result does not fill the list again.
        QCOMPARE(reminders.listFills, 1);
        // The start of the animation arrives through the event loop, as the retrying check above
        // shows. Without this call the next line could pass before a pending start was handled.
        QCoreApplication::processEvents();
        QVERIFY(!frame->Animation()->IsPlaying());
    }

    // Network setting: the keep-alive timer 886 is the request path's timer on this frame and
    // posts REQ_KEEP_ALIVE; the exit posts REQ_LOGOUT and reads no AutoBackUp. Both reach a
    // server that takes each request and reads it.
    void keepAliveAndLogoutOnlyInNetworkSetting()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const int tokenBefore = g_nSessionToken;
        // From here on requests go to the local server and carry the session token 7, which is
        // checked in the keep-alive below.
        UseServer(server.serverPort(), 7);
        QCOMPARE(g_hMainWnd.data(), static_cast<QObject *>(frame));

        RestartKeepAliveTimer();
        QVERIFY(KeepAliveTimer::IsActive(frame));
        // Calls the timer's handler directly, so the test does not have to wait for the interval.
        OnKeepAliveTimer();
        std::unique_ptr<CSendData> keepAlive = takeRequest(server);
        QVERIFY(keepAlive);
        QCOMPARE(keepAlive->Command, int(REQ_KEEP_ALIVE));
        QCOMPARE(keepAlive->Token, 7);

        // A second frame is closed in place of the shared one, which later methods still need.
        CMainFrame other;
        other.show();
        // Switched on deliberately: with only the exit question appearing, the test shows that the
        // network setting ignores it.
        WriteSetting(kBaseSet, QStringLiteral("AutoBackUp"), QStringLiteral("是"));
        ScriptedPrompt prompt;
        prompt.answers.enqueue(platform::IDYES);
        other.close();
        WriteSetting(kBaseSet, QStringLiteral("AutoBackUp"), QString());
        QVERIFY(!other.isVisible());
        std::unique_ptr<CSendData> logout = takeRequest(server);
        QVERIFY(logout);
        QCOMPARE(logout->Command, int(REQ_LOGOUT));
        QCOMPARE(prompt.texts(), QStringList{"真的要退出系统吗"}); // no backup box

        // Waits until no worker is left before the globals are reset and the local server goes
        // away. The retry keeps the event loop turning, which workers need because they report to
        // this thread synchronously.
        QTRY_COMPARE_WITH_TIMEOUT(RunningRequestThreads(), 0, 30000);
        g_nNetSign = 0;
        g_nConnectionState = CONN_OK;
        g_nSessionToken = tokenBefore;
        StopReconnecting();
        KeepAliveTimer::Kill(frame);
        QVERIFY(!KeepAliveTimer::IsActive(frame));
    }

    void developSignEndsTheLoop()
    {
        QEventLoop loop;
        // Two messages are scheduled before the loop starts: lParam 5 at once, which must have no
        // effect, and lParam 0 after 50 ms, which must end the loop with code 0.
        QTimer::singleShot(0, [this]() { SendMessage(frame, WM_DEVELOPSIGN, 0, 5); });
        QTimer::singleShot(50, [this]() { SendMessage(frame, WM_DEVELOPSIGN, 0, 0); });
        QElapsedTimer timer;
        timer.start();
        // If neither message ends the loop, this leaves it after 5 seconds with 99, so the
        // comparison fails instead of the test hanging.
        QTimer::singleShot(5000, &loop, [&loop]() { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        // The limit is 40 and not 50 because a Qt timer may fire slightly early.
        QVERIFY(timer.elapsed() >= 40); // lParam 5 did not end it
        QVERIFY(frame->isVisible());
    }

    void screenshot()
    {
        auto *navigation = qobject_cast<CLumoView *>(tabs()->NavigationView());
        QVERIFY(navigation);
        QVERIFY(navigation->BackgroundLoaded);
        QVERIFY(!navigation->NodeButtons.isEmpty()); // the module tree's root at least
        frame->RightsTree() = sampleTree();
        frame->BuildMainMenu();
        frame->CompanyText()->SetCurrentText(QStringLiteral("欢迎使用本系统"));
        closeModuleTabs();
        openModule(11);
        openModule(12);
        // Returns to the navigation tab, so the picture shows that view with the two module tabs
        // beside it.
        tabs()->SelectTab(0);
        startupTextTargets().mainWindow = frame;
        SendStartupTextEx(100, QStringLiteral("准备就绪"));
        PostProgressText(35, QString());
        // Delivers the posted progress of 35 before the picture is taken.
        QCoreApplication::processEvents();
        frame->resize(1100, 640);
        QTest::qWait(50);
        const QImage shot = frame->grab().toImage();
        QVERIFY(!shot.isNull());
        // The picture is written only when the variable is set; otherwise the method just checks
        // that the window can be drawn.
        const QString target = qEnvironmentVariable("LUMO_SCREENSHOT");
        if (!target.isEmpty())
            QVERIFY(shot.save(target));
    }

    void closingAsksAndBacksUp()
    {
        ScriptedPrompt prompt;
        // First round: answering No must leave the window open, with no further box shown.
        prompt.answers.enqueue(platform::IDNO);
        frame->close();
        QCOMPARE(prompt.boxes.size(), 1);
        QCOMPARE(prompt.boxes[0].text, QStringLiteral("真的要退出系统吗"));
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("警示"));
        // The mask keeps only the bits that choose the buttons, so an icon flag in the style does
        // not matter.
        QCOMPARE(prompt.boxes[0].style & platform::MB_TYPEMASK, unsigned(platform::MB_YESNO));
        QVERIFY(frame->isVisible());

        // The automatic backup belongs to the local setting; with the network setting on, the exit
        // would not read AutoBackUp.
        g_nNetSign = 0;
        WriteSetting(kBaseSet, QStringLiteral("AutoBackUp"), QStringLiteral("是"));
        const QDate today = QDate::currentDate();
        // Month and day are not padded: 2 January 2026 gives 2026-1-2.dbf.
        const QString backup = home.file(QStringLiteral("BackUp/%1-%2-%3.dbf")
                                             .arg(today.year()).arg(today.month()).arg(today.day()));
        // Makes sure that the file found after closing was written by this exit.
        QVERIFY(!QFileInfo::exists(backup));
        // Two answers are queued in the order of the boxes: Yes to the exit question, then OK to
        // the message that the backup is done.
        prompt.answers.enqueue(platform::IDYES);
        prompt.answers.enqueue(platform::IDOK);
        frame->close();
        QVERIFY(!frame->isVisible());
        // mid(1) skips the question from the first round, which was answered No.
        QCOMPARE(prompt.texts().mid(1), QStringList({"真的要退出系统吗", "备份成功完成!"}));
        QVERIFY(QFileInfo(backup).size() > 0);
        QCOMPARE(QFileInfo(backup).size(), QFileInfo(home.file(CClientApp::kDefaultDatabaseFile)).size());
    }

    void cleanupTestCase()
    {
        // The frame must be gone before reminders is destroyed, and the count of stops can be read
        // only after that.
        app.ExitInstance();
        QCOMPARE(reminders.stops, 1); // the frame stopped every timer when it went
    }
};

// Creates the QApplication before the test object, which is needed because CClientApp is a member
// and is constructed along with it.
QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
