// The tab strip and its pages: the strip's geometry from its sizes and title widths, tabs and
// pages in a real panel over a system database (hidden pages wait for their data until their tab
// is clicked, a resized column is stored by its path), routing through a page, and the page's own
// commands.
#include "controls/CBalloonTipWnd.h"
#include "controls/CCoolTabCtrl.h"
#include "controls/CEditCh.h"
#include "controls/CTabCtrlTemplate.h"
#include "controls/TabStripLayout.h"
#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "grid/CGridCtrl.h"
#include "shell/CTextTipWnd.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/DesignRightSession.h"
#include "tests/panel/HostedPanel.h"

#include <QPointer>
#include <QTest>

Q_DECLARE_METATYPE(TabRect)

namespace {

// Ten pixels per character: titles are measured without a font.
int tenPerCharacter(const QString &text)
{
    return int(text.size()) * 10;
}

// A grid record over a table, loading with the window.
std::unique_ptr<CDlgFile1> tableGrid(const QString &name, const QString &table)
{
    auto r = design::Grid(name, 0, QRect(5, 5, 280, 120));
    r->Str2 = QStringLiteral("select * from %1 WhereFilter() order by ID").arg(table);
    r->Str3 = table;
    r->Str4 = QStringLiteral("ID");
    r->Int5 = 20;
    r->Str27 = QStringLiteral("<ITEM><ITEM WIDTH=\"60\">ID</ITEM><ITEM WIDTH=\"100\">NAME</ITEM></ITEM>");
    return r;
}

// Window W: strip Tab1 with Page1 (Grid0, edits E1 (Enter order 1), E2 (2) and Same) and Page2
// (Grid1 and another Same); beside the strip the edit Top.
std::unique_ptr<CDlgFile1> tabWindow()
{
    auto root = design::Window(QStringLiteral("W"), 600, 400);
    auto strip = design::TabStrip(QStringLiteral("Tab1"), QRect(10, 10, 300, 260));
    auto page1 = design::TabPage(QStringLiteral("Page1"), QStringLiteral("第一页的说明文字"));
    page1->Children.push_back(tableGrid(QStringLiteral("Grid0"), QStringLiteral("T1")));
    int x = 5;
    for (const auto &[name, order] : {std::pair{"E1", 1}, std::pair{"E2", 2}, std::pair{"Same", -1}}) {
        auto edit = design::Control(3, QString::fromLatin1(name), QRect(x, 140, 80, 22));
        edit->Int5 = order;
        edit->Ext2 = 1;
        page1->Children.push_back(std::move(edit));
        x += 90;
    }
    strip->Children.push_back(std::move(page1));
    auto page2 = design::TabPage(QStringLiteral("Page2"));
    page2->Children.push_back(tableGrid(QStringLiteral("Grid1"), QStringLiteral("T2")));
    auto same = design::Control(3, QStringLiteral("Same"), QRect(5, 140, 80, 22));
    same->Ext2 = 1;
    page2->Children.push_back(std::move(same));
    strip->Children.push_back(std::move(page2));
    root->Children.push_back(std::move(strip));
    auto top = design::Control(3, QStringLiteral("Top"), QRect(400, 10, 100, 22));
    top->Ext2 = 1;
    root->Children.push_back(std::move(top));
    return root;
}

int queriesOf(const QString &control)
{
    int count = 0;
    for (const QueryLog::Query &q : QueryLog::queries())
        count += q.ctrlName == control ? 1 : 0;
    return count;
}

QPoint centreOf(const TabRect &r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Records the commands of one code that reach a window, with their Target as it arrived.
class CommandWatch : public QObject {
public:
    CommandWatch(UINT message, int code) : m_message(message), m_code(code) {}
    QStringList targets;
    QStringList params;
    bool eventFilter(QObject *, QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (m && m->message() == m_message && int(m->wParam) == m_code) {
            const auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
            targets << (args ? args->Target : QString());
            params << (args ? args->Param : QString());
        }
        return false;
    }

private:
    UINT m_message;
    int m_code;
};

} // namespace

class TestTabStrip : public QObject, public PanelCase {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session

    CTabCtrlTemplate *page(HostedPanel &panel, int index)
    {
        auto *strip = panel.control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        return strip ? qobject_cast<CTabCtrlTemplate *>(strip->GetPage(index)) : nullptr;
    }

private slots:
    void init()
    {
        QVERIFY(startCase());
        for (const char *sql : {"create table T1(ID int primary key, NAME varchar(20))",
                                "create table T2(ID int primary key, NAME varchar(20))",
                                "insert into T1 values(1,'甲'),(2,'乙')",
                                "insert into T2 values(7,'丙')"})
            QVERIFY2(db->execute(QString::fromUtf8(sql)), sql);
    }
    void cleanup()
    {
        finishCase();
    }

    // --- geometry as plain functions ---

    void tabLayout_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("titleWidths");
        QTest::addColumn<QList<TabRect>>("expected");
        // 127, 177 and 67 pixels need more than the row's 292: the wide tabs get the average 97.
        QTest::newRow("too wide: cut to the average")
            << int(TCS_TOP) << QList<int>{100, 150, 40}
            << QList<TabRect>{{2, 0, 99, 23}, {100, 0, 197, 23}, {198, 0, 265, 23}};
        QTest::newRow("natural widths when they fit")
            << int(TCS_TOP) << QList<int>{20, 30}
            << QList<TabRect>{{2, 0, 48, 23}, {49, 0, 105, 23}};
        QTest::newRow("equal widths")
            << int(TCS_TOP | TCS_EQUAL) << QList<int>{100, 150, 40}
            << QList<TabRect>{{2, 0, 98, 23}, {99, 0, 195, 23}, {196, 0, 292, 23}};
        QTest::newRow("tabs at the bottom")
            << int(TCS_BOTTOM) << QList<int>{20}
            << QList<TabRect>{{6, 177, 52, 199}};
    }
    void tabLayout()
    {
        QFETCH(int, style);
        QFETCH(QList<int>, titleWidths);
        QFETCH(QList<TabRect>, expected);
        QList<int> natural;
        for (int width : titleWidths)
            natural << NaturalTabWidth(width, true);
        QCOMPARE(LayoutTabs(TabRowRect(300, 200, style), natural, style & TCS_EQUAL), expected);
    }

    void pageArea()
    {
        // Tabs at the top, frame width 1: the page windows stand 2 pixels inside the page area.
        const QRect page = Deflated(TabPageArea(300, 200, TCS_TOP), 2).toRect();
        QCOMPARE(page, QRect(4, 25, 292, 171));
        QCOMPARE(TabPageArea(300, 200, TCS_BOTTOM), (TabRect{2, 2, 298, 177}));
    }

    void tabContent_data()
    {
        QTest::addColumn<TabRect>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("shown");
        const QString wide = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij"); // 36 characters
        QTest::newRow("fits with its icon") << TabRect{0, 0, 100, 23} << "Title" << true << "Title";
        // Text from 23 to 98: 75 pixels, seven characters: two drops, then two more and "...".
        QTest::newRow("shortened") << TabRect{0, 0, 100, 23} << "ABCDEFGHIJ" << true << "ABCD...";
        // Still too wide after ten drops: twenty-two characters fewer and "...".
        QTest::newRow("cut after ten drops") << TabRect{0, 0, 100, 23} << wide << true
                                             << wide.left(wide.size() - 22) + "...";
        // A content area of 16 pixels (5 to 21) has no room for the icon.
        QTest::newRow("no icon at 16 pixels") << TabRect{0, 0, 23, 23} << "" << false << "";
        QTest::newRow("icon at 17 pixels") << TabRect{0, 0, 24, 23} << "" << true << "";
    }
    void tabContent()
    {
        QFETCH(TabRect, tab);
        QFETCH(QString, title);
        QFETCH(bool, icon);
        QFETCH(QString, shown);
        const TabContent content = PlanTabContent(tab, TCS_TOP, true, true, title, tenPerCharacter);
        QCOMPARE(content.icon, icon);
        QCOMPARE(content.text, shown);
        if (icon) {
            QCOMPARE(content.iconPos, QPoint(tab.left + 5, tab.top + 3));
            QCOMPARE(content.textRect.left, tab.left + 23);
        }
        // An inactive tab at the top starts 2 pixels lower.
        const TabContent inactive = PlanTabContent(tab, TCS_TOP, false, true, title, tenPerCharacter);
        QCOMPARE(inactive.textRect.top, content.textRect.top + 2);
    }

    // --- the strip in a panel ---

    void pagesBuiltIntoTheStrip()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *tabWindow());
        QVERIFY(panel.isValid());
        auto *strip = panel.control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        QVERIFY(strip);
        QCOMPARE(strip->Name, QStringLiteral("Tab1"));
        QCOMPARE(strip->PageCount(), 2);
        QCOMPARE(strip->GetPageTitle(1), QStringLiteral("Page2"));
        QCOMPARE(strip->GetPageTip(0), QStringLiteral("第一页的说明文字"));
        QVERIFY(strip->GetPage(2) == nullptr);
        QCOMPARE(strip->ActivePage, 0);
        auto *first = page(panel, 0);
        QVERIFY(first && first->isVisibleTo(strip) && !page(panel, 1)->isVisibleTo(strip));
        QCOMPARE(first->geometry(), QRect(4, 25, 292, 231));
        QCOMPARE(panel.control(QStringLiteral("E1"))->parentWidget(), first);
        // The pages' controls are the window's controls too; the strip is listed after them.
        QStringList names;
        for (const CtrlEntry &entry : panel.panel().AllControls)
            names << entry.name;
        QCOMPARE(names, (QStringList{"Grid0", "E1", "E2", "Same", "Grid1", "Same", "Tab1", "Top"}));
        QCOMPARE(first->ChildList().size(), 4);
        // The layout is the strip's own font measured through the plain functions.
        QList<int> natural;
        for (const QString &title : {QStringLiteral("Page1"), QStringLiteral("Page2")})
            natural << NaturalTabWidth(QFontMetrics(strip->TabFont()).horizontalAdvance(title), true);
        const QList<TabRect> tabs = LayoutTabs(TabRowRect(300, 260, TCS_TOP), natural, false);
        QCOMPARE(strip->TabRectOf(0), tabs.at(0));
        QCOMPARE(strip->TabRectOf(1), tabs.at(1));
    }

    void hiddenPageWaitsForItsTab()
    {
        QueryLog log(db->gateway());
        HostedPanel panel(*db, HostedPanel::Sheet, *tabWindow());
        QVERIFY(panel.isValid());
        auto *strip = panel.control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        QTRY_COMPARE_WITH_TIMEOUT(queriesOf(QStringLiteral("Grid0")), 1, 30000);
        QTest::qWait(20);
        QCOMPARE(queriesOf(QStringLiteral("Grid1")), 0);

        CommandWatch tabChanged(WM_DATACHANGE, MT_TAB_CHANGED);
        page(panel, 1)->installEventFilter(&tabChanged);
        QTest::mouseClick(strip, Qt::LeftButton, {}, centreOf(strip->TabRectOf(1)));
        QCOMPARE(strip->ActivePage, 1);
        QCOMPARE(queriesOf(QStringLiteral("Grid1")), 1);
        auto *grid = panel.control<CGridCtrl>(QStringLiteral("Grid1"));
        QCOMPARE(grid->GetRowCount(), 2);
        QVERIFY(page(panel, 1)->isVisible() && !page(panel, 0)->isVisible());
        // Clicking the shown tab tells its page again.
        QTest::mouseClick(strip, Qt::LeftButton, {}, centreOf(strip->TabRectOf(1)));
        QCOMPARE(tabChanged.targets.size(), 2);

        // MT_TAB_PAGE: "1" only for the shown page, asked by the page or of the strip.
        for (int i = 0; i < 2; ++i) {
            MessageArgs args;
            QCOMPARE(SendMessage(page(panel, i), WM_DATACHANGE, MT_TAB_PAGE, LPARAM(&args)), 1);
            QCOMPARE(args.Value, QString(i == 1 ? "1" : "0"));
            MessageArgs asked;
            asked.Sender = page(panel, i);
            SendMessage(strip, WM_DATACHANGE, MT_TAB_PAGE, LPARAM(&asked));
            QCOMPARE(asked.Value, QString(i == 1 ? "1" : "0"));
        }
        MessageArgs nobody;
        SendMessage(strip, WM_DATACHANGE, MT_TAB_PAGE, LPARAM(&nobody));
        QCOMPARE(nobody.Value, QStringLiteral("0"));
        QCOMPARE(SendMessage(strip, WM_DATACHANGE, MT_OPEN_WINDOW, LPARAM(&nobody)), 0);
    }

    void resizedColumnStoredByItsPath()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *tabWindow());
        auto *grid = panel.control<CGridCtrl>(QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 3, 30000);
        // The right edge of column 1, dragged 30 pixels further.
        const int edge = grid->GetColumnWidth(0) + grid->GetColumnWidth(1);
        QWidget *vp = grid->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(edge - 2, 5));
        QTest::mouseMove(vp, QPoint(edge + 20, 5));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(edge + 28, 5));

        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=7")));
        auto root = ObjectAs<CDlgFile1>(rs.GetFieldObject(QStringLiteral("ShowObject")));
        QVERIFY(root);
        const CDlgFile1 &stored = *root->Children.at(0)->Children.at(0)->Children.at(0);
        QCOMPARE(stored.Str1, QStringLiteral("Grid0"));
        QCOMPARE(stored.Str27, grid->ShowFormat);
        QVERIFY(stored.Str27.contains(QStringLiteral("\">ID<")));
        QVERIFY(stored.Str27 != tableGrid("x", "y")->Str27);
    }

    void pageRoutesByName()
    {
        CommandWatch atPanel(WM_SENDTOWND, MT_GET_VALUE);
        HostedPanel panel(*db, HostedPanel::Popup, *tabWindow(), 7, &atPanel);
        auto *first = page(panel, 0);
        CommandWatch atEdit(WM_DATACHANGE, MT_GET_VALUE);
        panel.control(QStringLiteral("E1"))->installEventFilter(&atEdit);
        panel.setValue(QStringLiteral("E1"), QStringLiteral("一"));

        // "E1:P" splits at the page: the edit gets Target E1 and Param P.
        MessageArgs args;
        args.Target = QStringLiteral("E1:P");
        QCOMPARE(SendMessage(first, WM_SENDTOWND, MT_GET_VALUE, LPARAM(&args)), 1);
        QCOMPARE(args.Delivered, 1);
        QCOMPARE(args.Value, QStringLiteral("一"));
        QCOMPARE(atEdit.targets, QStringList{"E1"});
        QCOMPARE(atEdit.params, QStringList{"P"});

        // A name the page does not hold reaches the window as it was sent.
        atPanel.targets.clear();
        MessageArgs up;
        up.Target = QStringLiteral("Top:Q");
        up.Param = QStringLiteral("kept");
        SendMessage(first, WM_SENDTOWND, MT_GET_VALUE, LPARAM(&up));
        QCOMPARE(atPanel.targets, QStringList{"Top:Q"});
        QCOMPARE(atPanel.params, QStringList{"kept"});
        QCOMPARE(up.Delivered, 1);
    }

    void pageCommands()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *tabWindow());
        auto *first = page(panel, 0);
        auto *e1 = panel.control<CEditCh>(QStringLiteral("E1"));
        auto *e2 = panel.control<CEditCh>(QStringLiteral("E2"));
        const auto command = [&](int code, const QString &value, const QString &target = QString(),
                                 QObject *sender = nullptr) {
            MessageArgs args;
            args.Target = target;
            args.Value = value;
            args.Sender = sender;
            const int result = int(SendMessage(first, WM_DATACHANGE, WPARAM(code), LPARAM(&args)));
            return qMakePair(result, args.Value);
        };
        // MT_SET_VALUE: a Contents document; names the page does not hold are left alone.
        QCOMPARE(command(MT_SET_VALUE, "<Contents><ITEM KEY=\"E1\">a</ITEM><ITEM KEY=\"Nope\">b</ITEM>"
                                       "<ITEM KEY=\"E2\">c</ITEM></Contents>").first, 1);
        QCOMPARE(e1->text(), QStringLiteral("a"));
        QCOMPARE(e2->text(), QStringLiteral("c"));
        QCOMPARE(command(MT_SET_VALUE, "<Contents>").first, 0);
        QCOMPARE(command(MT_GET_VALUE, "E2"), qMakePair(1, QStringLiteral("c")));
        QCOMPARE(command(MT_GET_VALUE, "Nope"), qMakePair(1, QString()));

        // MT_SEND_TO_LIST mirrors the value to the namesakes, never back to the sender.
        auto *same = panel.control<CEditCh>(QStringLiteral("Same"));
        QCOMPARE(command(MT_SEND_TO_LIST, "镜像", "E1", e1).first, 1);
        QCOMPARE(e1->text(), QStringLiteral("a"));
        QCOMPARE(command(MT_SEND_TO_LIST, "镜像", "Same").first, 1);
        QCOMPARE(same->text(), QStringLiteral("镜像"));

        // MT_CHECK: the next Enter order, or back to order 0 (none here: nothing moves).
        panel.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.window()));
        QCOMPARE(command(MT_CHECK, "1").first, 0);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), e2, 30000);
        QCOMPARE(command(MT_CHECK, "2").first, 1);
        QCOMPARE(QApplication::focusWidget(), e2);

        // A Tab on an edit whose MT_CHECK answers "1" moves along the Enter order, not the
        // dialog's focus chain.
        e1->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), e1, 30000);
        QTest::keyClick(e1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), e2);

        // Show, hide, enable and disable are not the page's.
        QCOMPARE(command(MT_HIDE, "").first, 0);
        QVERIFY(first->isVisible());
        // MT_CLOSE goes up, posted, and the tab is removed.
        QCOMPARE(command(MT_CLOSE, "").first, 1);
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow->removeSheets, 1, 30000);
    }

    void tipsOverTabsAndControls()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *tabWindow());
        panel.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.window()));
        auto *strip = panel.control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        // The first tab's tip is wider than the tab: the title tip shows it over the tab.
        QTest::mouseMove(strip, centreOf(strip->TabRectOf(0)));
        QVERIFY(strip->TitleTip()->isVisible());
        QCOMPARE(strip->TitleTip()->ShownLines(), QStringList{"第一页的说明文字"});
        // The second tab has no tip: moving there hides it.
        QTest::mouseMove(strip, centreOf(strip->TabRectOf(1)));
        QVERIFY(!strip->TitleTip()->isVisible());

        // A page feeds its balloon the input of its controls.
        auto *first = page(panel, 0);
        auto *e1 = panel.control(QStringLiteral("E1"));
        first->AddTip(e1, QStringLiteral("输入工号"));
        QTest::mouseMove(e1, QPoint(5, 5));
        QVERIFY(first->BalloonTip()->isVisible());
        QCOMPARE(first->BalloonTip()->Text(), QStringLiteral("输入工号"));
        QTest::keyClick(e1, Qt::Key_A);
        QVERIFY(!first->BalloonTip()->isVisible());
    }

    void slidingPageEndsOnThePageArea()
    {
        QWidget parent;
        parent.resize(400, 300);
        CCoolTabCtrl strip;
        QVERIFY(strip.Create(false, QRect(0, 0, 300, 200), &parent, TCS_TOP | TCS_SLIDE));
        strip.AddTemplatePage(QStringLiteral("A"));
        strip.AddTemplatePage(QStringLiteral("B"));
        strip.RecalcLayout();
        strip.SetActivePage(1);
        QWidget *page = strip.GetPage(1);
        // Shown by the first step of the slide, placed on the page area by the last.
        QVERIFY(!page->isVisibleTo(&strip));
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisibleTo(&strip), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page->geometry(), QRect(4, 25, 292, 171), 30000);
    }

    void strippedPagesDeleteGridRules()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *tabWindow());
        auto *strip = panel.control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        QVERIFY(db->execute(QStringLiteral("insert into TheTrigger(ID,CtrlName) values(7,'Grid1'),(7,'Grid0')")));
        QPointer<QWidget> grid = panel.control(QStringLiteral("Grid1"));
        strip->RemovePage(QStringLiteral("Page2"));
        QVERIFY(!grid);
        QCOMPARE(strip->PageCount(), 1);
        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select CtrlName from TheTrigger where ID=7")));
        QCOMPARE(rs.GetRecordCount(), 1);
        strip->RemoveAllPages();
        QCOMPARE(strip->PageCount(), 0);
        QVERIFY(rs.OpenQuery(QStringLiteral("select CtrlName from TheTrigger where ID=7")));
        QCOMPARE(rs.GetRecordCount(), 0);
        // The window still lists entries for the deleted controls: they are no longer valid.
        QVERIFY(!panel.control(QStringLiteral("E1")));
    }

    void designerPageOperations()
    {
        QWidget parent;
        parent.resize(400, 300);
        CCoolTabCtrl strip;
        QVERIFY(strip.Create(false, QRect(0, 0, 300, 200), &parent));
        for (const char *title : {"A", "B", "C"})
            QVERIFY(strip.AddTemplatePage(QString::fromLatin1(title)));
        strip.SetPageTip(QStringLiteral("B"), QStringLiteral("tip"));
        QCOMPARE(strip.GetPageTip(1), QStringLiteral("tip"));
        QCOMPARE(strip.MovePageUp(0), 0);
        QCOMPARE(strip.MovePageUp(2), 1);
        QCOMPARE(strip.GetPageTitle(1), QStringLiteral("C"));
        strip.RecalcLayout();
        strip.SetActivePage(1);
        strip.RenamePage(QStringLiteral("C"), QStringLiteral("CC"));
        QCOMPARE(strip.GetPageTitle(1), QStringLiteral("CC"));
        QCOMPARE(qobject_cast<CTabCtrlTemplate *>(strip.GetPage(1))->Title(), QStringLiteral("CC"));
        strip.RemovePage(QStringLiteral("A"));
        // Removing leaves the active index as it was.
        QCOMPARE(strip.ActivePage, 1);
        QCOMPARE(strip.PageCount(), 2);
    }

    // Moving or removing pages by position keeps the active index on the page shown.
    void activeIndexFollowsThePageShown()
    {
        QWidget parent;
        parent.resize(400, 300);
        CCoolTabCtrl strip;
        QVERIFY(strip.Create(false, QRect(0, 0, 300, 200), &parent));
        for (const char *title : {"A", "A", "C"})
            QVERIFY(strip.AddTemplatePage(QString::fromLatin1(title)));
        strip.SetActivePage(2);
        QWidget *shown = strip.GetPage(2);
        QCOMPARE(strip.MovePageUp(2), 1);
        QCOMPARE(strip.ActivePage, 1);
        QCOMPARE(strip.GetPage(1), shown);
        QPointer<QWidget> second = strip.GetPage(2);
        strip.RenamePageAt(2, QStringLiteral("A2"));
        QCOMPARE(strip.GetPageTitle(0), QStringLiteral("A"));
        QCOMPARE(strip.GetPageTitle(2), QStringLiteral("A2"));
        strip.SetPageTipAt(2, QStringLiteral("tip"));
        QCOMPARE(strip.GetPageTip(2), QStringLiteral("tip"));
        strip.RemovePageAt(0);
        QCOMPARE(strip.ActivePage, 0);
        QCOMPARE(strip.GetPage(0), shown);
        strip.RemovePageAt(0);
        QCOMPARE(strip.ActivePage, -1);
        QCOMPARE(strip.GetPage(0), second.data());
        strip.RemovePageAt(5);
        QCOMPARE(strip.PageCount(), 1);
    }
};

QTEST_MAIN(TestTabStrip)
#include "tst_tabstrip.moc"
