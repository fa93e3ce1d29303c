// The client's road to a data window with a tab strip: the program starts on a seeded "Access"
// system database, the administrator logs in and opens "人员档案" from the menu as a tab.
// Its strip holds three pages (a grid with a search box, the record's edits, and a page whose long
// title is cut with "..."); the hidden page's grid waits for its tab. From the window and from a
// page, linked windows open through the real main frame: pop-ups over the window with the
// parameters the open-window text names, a tab that shows the grid's focus row, nothing for a node
// outside the user's rights. A button's fuzzy filter finds a record by part of its name.
#include "app/ClientParts.h"
#include "controls/CCoolTabCtrl.h"
#include "controls/CEditCh.h"
#include "controls/CTabCtrlTemplate.h"
#include "controls/CWBButton.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QTest>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
// Used both as the page's title and as the measure for the text drawn on the tab, so it has to
// stay too long to fit, or the check for "..." fails.
const QString kLongTitle = QStringLiteral("历年考核记录与奖惩情况及其他需要长期保存的人事档案资料汇总");

// An edit whose name equals a column of the window's record, such as NAME or CITY, shows that
// column; others such as Edit0, PE and Key just hold what the test types.
std::unique_ptr<CDlgFile1> edit(const QString &name, const QRect &rect)
{
    auto r = design::Control(3, name, rect);
    r->Ext2 = 1;
    return r;
}

// The message code is written into the behaviour as decimal text, and the parameter text goes
// beside the attributes. ACCEPT names the window Staff, so a button on a page of the strip
// addresses the window too.
std::unique_ptr<CDlgFile1> button(const QString &name, const QString &caption, const QRect &rect,
                                  int code, const QString &parameter)
{
    auto r = design::Control(12, name, rect);
    r->Str2 = caption;
    r->Int8 = -1;
    r->Str8 = design::BehaviourList(
        {{{{"ACCEPT", "Staff"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(code)}}, parameter}});
    return r;
}

// "人员档案" (node 2): the window over Person with the strip Tab1.
std::unique_ptr<CDlgFile1> staffWindow()
{
    // The statement has no condition and is ordered by ID, so the first record shown is person 1.
    auto root = design::Window(QStringLiteral("Staff"), 760, 470, 2);
    root->Str2 = QStringLiteral("人员档案");
    root->Str3 = QStringLiteral("select * from Person order by ID");
    root->Str4 = QStringLiteral("Person");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(design::Label(QString(), QRect(10, 12, 60, 22), QStringLiteral("窗口号:")));
    // Edit0 lies on the window itself, not on a page, which is what pageOpensWithItsOwnControls
    // depends on.
    root->Children.push_back(edit(QStringLiteral("Edit0"), QRect(75, 12, 80, 22)));
    // The text before the @ is the node to open, the rest are parameters. ?Grid0:ID stands for
    // column ID in the focus row of Grid0, so with person 2 in focus the window of node 18 gets
    // ID=2.
    root->Children.push_back(button(QStringLiteral("Open"), QStringLiteral("打开明细"),
                                    QRect(170, 10, 90, 26), MT_OPEN_WINDOW,
                                    QStringLiteral("18@ID=?Grid0:ID")));

    // The order in which the pages are pushed gives the indexes the tests use: 0 the list, 1 the
    // record, 2 the history.
    auto strip = design::TabStrip(QStringLiteral("Tab1"), QRect(10, 50, 420, 400));
    auto list = design::TabPage(QStringLiteral("人员列表"), QStringLiteral("全部人员，双击查看"));
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(5, 5, 400, 300));
    grid->Str2 = QStringLiteral("select * from Person WhereFilter() order by ID");
    grid->Str3 = QStringLiteral("Person");
    grid->Str4 = QStringLiteral("ID");
    grid->Int5 = 20;
    grid->Str27 = QStringLiteral("<ITEM><ITEM WIDTH=\"60\">ID</ITEM><ITEM WIDTH=\"120\">NAME</ITEM>"
                                 "<ITEM WIDTH=\"120\">CITY</ITEM><ITEM WIDTH=\"80\">NOTE</ITEM></ITEM>");
    list->Children.push_back(std::move(grid));
    list->Children.push_back(design::Label(QString(), QRect(5, 318, 60, 22), QStringLiteral("备注:")));
    // PE is placed on this page so that the page can find it by name when it opens a window
    // itself.
    list->Children.push_back(edit(QStringLiteral("PE"), QRect(70, 318, 200, 22)));
    strip->Children.push_back(std::move(list));

    auto record = design::TabPage(QStringLiteral("基本信息"));
    record->Children.push_back(design::Label(QString(), QRect(10, 12, 60, 22), QStringLiteral("姓名:")));
    // NAME and CITY show the window's record from inside this page; they are filled even while
    // another page is in front.
    record->Children.push_back(edit(QStringLiteral("NAME"), QRect(75, 12, 160, 22)));
    record->Children.push_back(design::Label(QString(), QRect(10, 44, 60, 22), QStringLiteral("城市:")));
    record->Children.push_back(edit(QStringLiteral("CITY"), QRect(75, 44, 160, 22)));
    record->Children.push_back(edit(QStringLiteral("Key"), QRect(10, 90, 120, 22)));
    // ?Key is replaced by the text of the edit Key: typing 五 gives NAME like '%五%', which fits
    // only person 3.
    record->Children.push_back(button(QStringLiteral("Find"), QStringLiteral("模糊查询"),
                                      QRect(140, 88, 90, 26), MT_FUZZY_FILTER,
                                      QStringLiteral("NAME like '%?Key%'")));
    strip->Children.push_back(std::move(record));

    auto history = design::TabPage(kLongTitle);
    // This grid stays empty until its tab is chosen. Reward holds one record, so the loaded grid
    // counts two rows, the heading included.
    auto grid2 = design::Grid(QStringLiteral("Grid2"), 0, QRect(5, 5, 400, 200));
    grid2->Str2 = QStringLiteral("select * from Reward WhereFilter() order by ID");
    grid2->Str3 = QStringLiteral("Reward");
    grid2->Str4 = QStringLiteral("ID");
    grid2->Int5 = 20;
    history->Children.push_back(std::move(grid2));
    strip->Children.push_back(std::move(history));
    root->Children.push_back(std::move(strip));
    return root;
}

// "备注" (node 16, a pop-up): edits A and B take the parameters of the opener.
std::unique_ptr<CDlgFile1> noteWindow()
{
    // No record statement is set, so A and B show only what the opener passes under those names.
    // Nodes 16 and 99 both use this design and differ in the user's rights.
    auto root = design::Window(QStringLiteral("Note"), 300, 160, 2);
    root->Children.push_back(edit(QStringLiteral("A"), QRect(10, 10, 150, 22)));
    root->Children.push_back(edit(QStringLiteral("B"), QRect(10, 40, 150, 22)));
    return root;
}

// "人员明细" (node 18, a tab): the person the opener names by ID.
std::unique_ptr<CDlgFile1> detailWindow()
{
    // ?ID is replaced by the parameter ID from the opener, so the text 18@ID=2 leads to the record
    // where ID=2.
    auto root = design::Window(QStringLiteral("Detail"), 400, 200, 2);
    root->Str3 = QStringLiteral("select * from Person where ID=?ID");
    root->Str4 = QStringLiteral("Person");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(edit(QStringLiteral("NAME"), QRect(10, 10, 150, 22)));
    root->Children.push_back(edit(QStringLiteral("CITY"), QRect(10, 40, 150, 22)));
    return root;
}

// What a pop-up opened from the window showed.
struct Popup {
    // While this is false the other fields keep their defaults and say nothing. openFrom also
    // tests it after sending, so a fresh Popup is needed for each call.
    bool opened = false;
    // Kept only to be compared with the opener; the pop-up itself is gone by the time the test
    // looks at it.
    QObject *parent = nullptr;
    QString params;
    QString a;
    QString b;
    // Stays -1 until a pop-up fills in its own 0 or 1, so an unset value cannot be taken for
    // either.
    int readOnly = -1;
};

} // namespace

// The slots build on one another and depend on their order. menuOpensTheStripWindow opens the
// window the next ones work in; screenshot leaves text in PE and the focus on row 2 of Grid0,
// which the linked-window tests read; buttonOpensTheFocusRowAsATab brings another window to the
// front, so tests of the strip must come before it.
class TestPanelTabs : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // Looked up anew on each call because the current tab changes during the run. Gives null when
    // the current view is of another class.
    CSheetFormView *sheet() const
    {
        return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
    }
    // Searches the window now in front, including the controls on the pages of its strip, so NAME
    // means a different edit once the detail tab is open. Needs a current sheet. A name found with
    // another class gives null.
    template <class Control = QWidget>
    Control *control(const QString &name) const
    {
        for (const CtrlEntry &entry : sheet()->Panel().AllControls)
            if (entry.name == name)
                return qobject_cast<Control *>(entry.control.data());
        return nullptr;
    }
    // The command to a window or page, as its buttons send it; the pop-up it opened, if any.
    int openFrom(QWidget *receiver, const QString &text, Popup *popup, bool toPage = false)
    {
        // The handler keeps the caller's pointer, so it must have run or been removed before that
        // Popup goes out of scope.
        prompt->dialogs.enqueue([popup](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            popup->opened = true;
            popup->parent = window->parent();
            // Parameters and control values are copied while the pop-up is still alive.
            popup->params = window->Panel().OpenParams;
            popup->readOnly = window->Panel().OpenReadOnly;
            popup->a = window->Panel().GetControlValue(QStringLiteral("A"));
            popup->b = window->Panel().GetControlValue(QStringLiteral("B"));
            return int(QDialog::Rejected);
        });
        // The arguments may live on the stack because SendMessage returns only after the receiver
        // has handled the message.
        MessageArgs args;
        args.Target = QStringLiteral("Staff");
        args.Value = text;
        // A window takes the command as WM_SENDTOWND, a page as WM_DATACHANGE. The code and the
        // arguments are the same, so only toPage decides which of the two answers.
        const int result =
            int(SendMessage(receiver, toPage ? WM_DATACHANGE : WM_SENDTOWND, MT_OPEN_WINDOW, LPARAM(&args)));
        // When nothing opened, the handler is still queued. Left there it would meet the next
        // dialog and write through a pointer to a Popup that no longer exists.
        if (!popup->opened)
            prompt->dialogs.clear();
        return result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // Node 99 gets a design but is left out of granted, which gives linkedWindowsOpen its case
        // outside the rights. Nodes 16 and 99 have ShowType 1 and open as pop-ups; 2 and 18 have 0
        // and open as tabs.
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table Person(ID int primary key, NAME varchar(20), CITY varchar(20), "
                "NOTE varchar(40))",
                "insert into Person values(1,'张三','北京','组长'),(2,'李四','上海','新员工'),"
                "(3,'王五','广州','')",
                "create table Reward(ID int primary key, PID int, TITLE varchar(40))",
                "insert into Reward values(1,1,'年度优秀员工')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'人事',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'人员档案',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(16,1,'备注',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(18,1,'人员明细',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(99,1,'工资',2,1)",
            },
            .granted = {1, 2, 16, 18},
            .designs = {{2, staffWindow()}, {16, noteWindow()}, {18, detailWindow()}, {99, noteWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void menuOpensTheStripWindow()
    {
        // "人员档案" opens from the user's menu as a tab.
        frame->showNormal();
        // A fixed size keeps the layout and the screenshot the same from run to run; the short
        // wait after it lets the resize events be handled.
        frame->resize(900, 600);
        QTest::qWait(20);
        // The command number is the node's ID in the model table.
        frame->OnCommand(2);
        // sheet() is tested first because control() reads the current sheet without a check, and
        // there is none until the window has opened.
        QTRY_VERIFY_WITH_TIMEOUT(sheet() && control(QStringLiteral("Tab1")), 30000);
        auto *strip = control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        QCOMPARE(strip->PageCount(), 3);
        QCOMPARE(strip->ActivePage, 0);
        // The first page's grid loads with the window; the third page's waits for its tab.
        auto *grid = control<CGridCtrl>(QStringLiteral("Grid0"));
        // Four rows are the heading and the three persons. The wait is needed because the rows
        // arrive after the window.
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 4, 30000);
        // Zero means that not even the heading row is there, as the loaded grid would count two.
        QCOMPARE(control<CGridCtrl>(QStringLiteral("Grid2"))->GetRowCount(), 0);
        // The long title is drawn shortened with "...".
        const TabContent third = strip->TabContentOf(2);
        QVERIFY(third.text.endsWith(QStringLiteral("...")));
        QVERIFY(third.text.size() < kLongTitle.size());
        // The edit lies on the second page while the first is in front: the record fills controls
        // on hidden pages too.
        QCOMPARE(control<CEditCh>(QStringLiteral("NAME"))->text(), QStringLiteral("张三"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    void clickedTabLoadsItsGrid()
    {
        auto *strip = control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        const TabRect tab = strip->TabRectOf(2);
        // The click goes to the middle of the tab's width, as tabs differ in width with their
        // titles; 12 is a height within the row of tabs.
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint((tab.left + tab.right) / 2, 12));
        QCOMPARE(strip->ActivePage, 2);
        QTRY_COMPARE_WITH_TIMEOUT(control<CGridCtrl>(QStringLiteral("Grid2"))->GetRowCount(), 2, 30000);
    }

    void fuzzyFilterButtonFindsARecord()
    {
        auto *strip = control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        const TabRect tab = strip->TabRectOf(1);
        // The record page is brought to the front first, since Key and Find lie on it and are to
        // be used as a user would.
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint((tab.left + tab.right) / 2, 12));
        auto *key = control<CEditCh>(QStringLiteral("Key"));
        key->setText(QStringLiteral("五"));
        QTest::mouseClick(control<CWBButton>(QStringLiteral("Find")), Qt::LeftButton);
        // Of the three names only that of person 3 contains 五. Before the filter the edit showed
        // person 1, so the wait ends only when the new record has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(control<CEditCh>(QStringLiteral("NAME"))->text(), QStringLiteral("王五"), 30000);
        QCOMPARE(control<CEditCh>(QStringLiteral("CITY"))->text(), QStringLiteral("广州"));
        // An empty search is refused and sends nothing.
        key->clear();
        QTest::mouseClick(control<CWBButton>(QStringLiteral("Find")), Qt::LeftButton);
        // Comparing the whole list shows that exactly one message came up, and the next check that
        // the record found before is still showing.
        QCOMPARE(prompt->texts(), QStringList{"模糊查询不能为空"});
        QCOMPARE(control<CEditCh>(QStringLiteral("NAME"))->text(), QStringLiteral("王五"));
        // The expected message is removed, because buttonOpensTheFocusRowAsATab later requires
        // that no box was shown.
        prompt->boxes.clear();
    }

    void screenshot()
    {
        auto *strip = control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        const TabRect tab = strip->TabRectOf(0);
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint((tab.left + tab.right) / 2, 12));
        // pageOpensWithItsOwnControls expects this very text as parameter A.
        control<CEditCh>(QStringLiteral("PE"))->setText(QStringLiteral("第二行为焦点行"));
        auto *grid = control<CGridCtrl>(QStringLiteral("Grid0"));
        // Row 0 is the heading, so row 2 is person 2. The focus set here supplies ?Grid0:NAME and
        // ?Grid0:ID in the slots that follow.
        grid->SetFocusCell(2, 1);
        QVERIFY(clientroad::SaveScreenshot(frame, QStringLiteral("panel-tabs.png")));
    }

    // Each row gives the open-window text, the expected result of the message, the parameters as
    // the pop-up receives them, and the values of its edits A and B.
    void linkedWindowsOpen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("node alone") << "16" << 1 << "" << "" << "";
        // With nothing before the @ there is no node to open: the message returns 0 and no window
        // appears.
        QTest::newRow("@ first is no target") << "@16" << 0 << "" << "" << "";
        // ?Edit0 is replaced by the edit's text, 16, which linkedWindowsOpen sets before sending,
        // so the text acts as 16@A=1.
        QTest::newRow("target from a control") << "?Edit0@A=1" << 1
                                               << "<Contents><ITEM KEY=\"A\">1</ITEM></Contents>"
                                               << "1" << "";
        // A parameter may name a control without the question mark and still gets its value, here
        // 16.
        QTest::newRow("control name as source") << "16@A=Edit0" << 1
                                                << "<Contents><ITEM KEY=\"A\">16</ITEM></Contents>"
                                                << "16" << "";
        // A bare name that fits no control is passed on as plain text.
        QTest::newRow("no such control") << "16@A=Edit9" << 1
                                         << "<Contents><ITEM KEY=\"A\">Edit9</ITEM></Contents>"
                                         << "Edit9" << "";
        // The item =5 has no key and is dropped. ?X asks for a control that does not exist and
        // gives an empty value, unlike a bare unknown name, which is kept.
        QTest::newRow("nameless item left out") << "16@=5;B=?X" << 1
                                                << "<Contents><ITEM KEY=\"B\"></ITEM></Contents>"
                                                << "" << "";
        // Relies on the focus row that screenshot set; person 2 supplies both values.
        QTest::newRow("grid focus row") << "16@A=?Grid0:NAME;B=?Grid0:ID" << 1
                                        << "<Contents><ITEM KEY=\"A\">李四</ITEM><ITEM KEY=\"B\">2</ITEM></Contents>"
                                        << "李四" << "2";
        // As from the module tree: the designer's department was not granted the node, and it
        // opens read-only for him.
        QTest::newRow("outside the rights") << "99@A=1" << 1 << "<Contents><ITEM KEY=\"A\">1</ITEM></Contents>"
                                            << "1" << "";
    }
    void linkedWindowsOpen()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, params);
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Set again for each data row, as the slot runs once per row. The text serves as the
        // target node in one row and as a parameter value in another.
        control<CEditCh>(QStringLiteral("Edit0"))->setText(QStringLiteral("16"));
        Popup popup;
        QCOMPARE(openFrom(sheet(), text, &popup), result);
        // The result and the pop-up have to agree: 1 when a window opened, 0 when none did. The
        // remaining checks make sense only for an opened one.
        QCOMPARE(popup.opened, result == 1);
        if (!popup.opened)
            return;
        QCOMPARE(popup.parent, sheet());
        QCOMPARE(popup.params, params);
        QCOMPARE(popup.a, a);
        QCOMPARE(popup.b, b);
        // Only node 99, which was not granted, opens read-only; the granted node 16 gives 0.
        QCOMPARE(popup.readOnly, text.startsWith(QLatin1String("99")) ? 1 : 0);
    }

    void pageOpensWithItsOwnControls()
    {
        auto *strip = control<CCoolTabCtrl>(QStringLiteral("Tab1"));
        Popup popup;
        // Sent to the page rather than the window, so names are looked up among the page's own
        // controls: ?PE finds the edit there.
        QCOMPARE(openFrom(strip->GetPage(0), QStringLiteral("16@A=?PE;B=Edit0"), &popup, true), 1);
        // The pop-up belongs to the page that was asked, not to the window around it.
        QCOMPARE(popup.parent, strip->GetPage(0));
        QCOMPARE(popup.a, QStringLiteral("第二行为焦点行"));
        // Edit0 is not on the page: its name is taken as it stands.
        QCOMPARE(popup.b, QStringLiteral("Edit0"));
    }

    void buttonOpensTheFocusRowAsATab()
    {
        // Counted before the click, so the check does not depend on how many tabs earlier slots
        // left open.
        const int tabs = frame->TabbedClient()->TabCount();
        QTest::mouseClick(control<CWBButton>(QStringLiteral("Open")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(frame->TabbedClient()->TabCount(), tabs + 1, 30000);
        QCOMPARE(frame->TabbedClient()->Records().last().moduleId, 18);
        // The new sheet has to be current before its controls are looked up. Both windows have an
        // edit called NAME, and an early lookup would find the one in the old window.
        QTRY_COMPARE_WITH_TIMEOUT(sheet()->Panel().ModelId, 18, 30000);
        // The filter typed into the last window does not reach this one.
        QVERIFY(sheet()->Panel().FilterText.isEmpty());
        // The focus row of Grid0 gave ID=2, so the detail window shows person 2, while the strip
        // window was left on person 3 by the fuzzy filter.
        QTRY_COMPARE_WITH_TIMEOUT(control<CEditCh>(QStringLiteral("NAME"))->text(), QStringLiteral("李四"), 30000);
        QCOMPARE(control<CEditCh>(QStringLiteral("CITY"))->text(), QStringLiteral("上海"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    void exits()
    {
        // Queued ahead of close(), which runs while the strip window and the detail window are
        // still open as tabs.
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        // Comes after the frame has been closed. The last check asks the application itself, since
        // the test's own frame pointer is not reset.
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

QTEST_MAIN(TestPanelTabs)
#include "tst_paneltabs.moc"
