// The client's road to a data window of list, tile and tree controls: the program starts on a
// seeded "Access" system database, the administrator logs in, and a node of the module tree opens
// the pop-up data window holding a data-bound tree, an icon table, a report-style pick list and a
// data-collection grid, showing the stored record; a tree node, a tile and a button act on the
// other controls.
#include "app/ClientParts.h"
#include "controls/CGridList.h"
#include "controls/CIconView.h"
#include "controls/CImgButton.h"
#include "controls/CSelfListCtrl.h"
#include "controls/CTreeCtrlCh.h"
#include "controls/CWBButton.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/Session.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QTest>

namespace {

// Both the program folder and the seeding get this string, so the client opens the very database
// the test has filled.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Gives null in two cases: no entry has the name, or the first entry with that name is of another
// class, since the search stops at the first match. Names are compared with case, so callers must
// spell them as in ordersWindow.
template <class Control>
Control *controlNamed(CMyLog *window, const QString &name)
{
    for (const CtrlEntry &entry : window->Panel().AllControls)
        if (entry.name == name)
            return qobject_cast<Control *>(entry.control.data());
    return nullptr;
}

std::unique_ptr<CDlgFile1> ordersWindow()
{
    // The record of Orders supplies PICK and LINES only. DEPT and PRODUCT are not columns of that
    // table, so what the test reads from them must have come from the tree node and the tile.
    auto root = design::Window(QStringLiteral("Orders"), 820, 560, 2);
    root->Str2 = QStringLiteral("订单");
    root->Str3 = QStringLiteral("select * from Orders where ID=1");
    root->Str4 = QStringLiteral("Orders");
    root->Str5 = QStringLiteral("ID");

    // ID and PID link each department to its parent. Rows with PID 0 become the top nodes, so 总公司
    // and 分公司 are roots, and rows 2 and 3 hang under row 1.
    auto tree = design::Tree(QStringLiteral("Tree"),
                             QStringLiteral("select ID,PID,NAME from Dept WhereFilter() order by ID"),
                             QStringLiteral("Dept"), QStringLiteral("ID"), QStringLiteral("PID"),
                             QStringLiteral("NAME"), 3, QRect(10, 10, 200, 300));
    tree->Str4 = QStringLiteral("全部部门");
    // Selecting a node sends a message to the edit DEPT, with ?NAME replaced by the NAME of that
    // node. The receiver is found by the name in ACCEPT, so it must match the edit created further
    // down.
    tree->Str11 = design::BehaviourList(
        {{{{"ACCEPT", "DEPT"}, {"SENDCON", "0"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?NAME"}}, ""}});
    root->Children.push_back(std::move(tree));

    // Tiles follow the order of the statement, which lets the test address the product with ID 3
    // as tile index 2.
    auto icons = design::IconView(QStringLiteral("Icons"),
                                  QStringLiteral("select ID,NAME from Product order by ID"),
                                  QStringLiteral("NAME"), QRect(220, 10, 330, 300));
    // The icon file named here is the copy that initTestCase makes in the Res folder.
    icons->Str3 = QStringLiteral("<Contents><ITEM Logic=\"默认\" Icon=\"product.ico\">ID</ITEM></Contents>");
    // The same kind of action as the tree's, aimed at PRODUCT: clicking a tile puts its NAME into
    // that edit.
    icons->Str4 = design::BehaviourList(
        {{{{"ACCEPT", "PRODUCT"}, {"SENDCON", "0"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?NAME"}}, ""}});
    icons->Str6 = QStringLiteral("background.jpg");
    icons->Str7 = QStringLiteral("产品 ?NAME");
    root->Children.push_back(std::move(icons));

    // The stored value is a list of CODE values joined by semicolons, and the rows with those
    // codes get ticked. The order by CODE is an order of texts, giving 1, 12, 3, 4.
    root->Children.push_back(design::PickList(
        QStringLiteral("PICK"), QStringLiteral("select CODE,NAME from Item where Filter() order by CODE"),
        QStringLiteral("CODE"),
        QStringLiteral("<Contents><ITEM WIDTH=\"60\" Type=\"202\">CODE</ITEM>"
                       "<ITEM WIDTH=\"120\" Type=\"202\">NAME</ITEM></Contents>"),
        QRect(560, 10, 250, 300)));

    // A stored line holds one item for each of the five columns, separated by spaces: "1 螺丝 √ 个
    // 10" fills the number, the name, the tick, the unit and the quantity. Lines are separated by
    // a carriage return and line feed.
    root->Children.push_back(design::CollectionGrid(
        QStringLiteral("LINES"),
        QStringLiteral("<Data><COL FieldText=\"序号\" FieldWidth=\"50\" ColType=\"0\" SelStr=\"\"/>"
                       "<COL FieldText=\"品名\" FieldWidth=\"160\" ColType=\"1\" SelStr=\"\"/>"
                       "<COL FieldText=\"选\" FieldWidth=\"40\" ColType=\"2\" SelStr=\"\"/>"
                       "<COL FieldText=\"单位\" FieldWidth=\"80\" ColType=\"3\" SelStr=\"个#箱#\"/>"
                       "<COL FieldText=\"数量\" FieldWidth=\"80\" ColType=\"1\" SelStr=\"\"/></Data>"),
        QRect(10, 320, 540, 180)));

    // The button's message goes to the grid LINES. In the test one click adds one row, whose first
    // column gets the next number.
    auto add = design::Control(12, QStringLiteral("AddLine"), QRect(560, 320, 100, 30));
    add->Str2 = QStringLiteral("增加行");
    add->Int8 = -1;
    add->Str8 = design::BehaviourList(
        {{{{"ACCEPT", "LINES"}, {"SENDCON", "0"}, {"MESSAGETYPE", "0"}, {"MESSAGEPAR", "1"}}, ""}});
    root->Children.push_back(std::move(add));
    root->Children.push_back(design::Label(QStringLiteral("部门"), QRect(560, 370, 50, 22),
                                           QStringLiteral("部门")));
    // This edit and PRODUCT are the receivers named in ACCEPT by the tree and the tiles; renaming
    // either breaks that link.
    root->Children.push_back(design::Control(3, QStringLiteral("DEPT"), QRect(620, 370, 190, 22)));
    root->Children.push_back(design::Label(QStringLiteral("产品"), QRect(560, 400, 50, 22),
                                           QStringLiteral("产品")));
    root->Children.push_back(design::Control(3, QStringLiteral("PRODUCT"), QRect(620, 400, 190, 22)));
    return root;
}

} // namespace

// The client started in initTestCase serves the slots that follow, which Qt Test runs in
// declaration order, so exits stays at the end. As the first member, home is destroyed last, after
// app.
class TestPanelLists : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    // Set by initTestCase. Its failure stops Qt Test from running the test slots, so they do not
    // check the pointer again.
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // The copy needs the program folder to be there already, as its source lies in it.
        // QFile::copy does not overwrite, so an existing product.ico would make this check fail.
        QVERIFY(QFile::copy(home.file(QStringLiteral("Res/MainIcon.ico")),
                            home.file(QStringLiteral("Res/product.ico"))));
        // The doubled quote in O''Brien is how SQL writes a single one, so the stored name
        // contains a quote. Department 4 lies under department 2 and must not show among the
        // children of the first root. Item 1 is there beside item 12 to tell a whole code from the
        // beginning of one.
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table Dept(ID int primary key, PID int, NAME varchar(20))",
                "insert into Dept values(1,0,'总公司'),(2,1,'销售部'),(3,1,'O''Brien 工作室'),"
                "(4,2,'华东区'),(5,0,'分公司')",
                "create table Product(ID int primary key, NAME varchar(20))",
                "insert into Product values(1,'螺丝'),(2,'垫片'),(3,'螺母'),(4,'弹簧'),(5,'轴承'),"
                "(6,'齿轮'),(7,'皮带')",
                "create table Item(CODE varchar(10), NAME varchar(20))",
                "insert into Item values('12','螺丝'),('1','垫片'),('3','螺母'),('4','弹簧')",
                "create table Orders(ID int primary key, Pick varchar(40), Lines text)",
                "insert into Orders values(1,'12;3','1 螺丝 √ 个 10' || char(13) || char(10) || "
                "'2 垫片 × 箱 5')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'订单',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'订单明细',2,0)",
            },
            .granted = {1, 2},
            .designs = {{2, ordersWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void treeNodeOpensTheListsWindow()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);

        QStringList roots;
        QStringList children;
        QStringList tiles;
        QString picked;
        QStringList checkedCodes;
        QString lines;
        QString dept;
        QString product;
        bool shown = false;
        // Queued before the click below. The handler fills the locals by reference, and the
        // comparisons after the click rely on it having run.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            // The window is shown first here, since the handler goes on to send mouse events to
            // its controls and waits for rows that come later.
            window->show();
            shown = QTest::qWaitForWindowExposed(window);
            auto *tree = controlNamed<CTreeCtrlCh>(window, QStringLiteral("Tree"));
            auto *icons = controlNamed<CIconView>(window, QStringLiteral("Icons"));
            auto *pick = controlNamed<CGridList>(window, QStringLiteral("PICK"));
            auto *grid = controlNamed<CSelfListCtrl>(window, QStringLiteral("LINES"));
            auto *add = controlNamed<CWBButton>(window, QStringLiteral("AddLine"));
            // If a control is absent or of another class the handler stops. shown is true by then,
            // so the failure appears at the comparison of the roots.
            if (!tree || !icons || !pick || !grid || !add)
                return 0;
            // The tiles and the pick list's rows arrive after the window's own data.
            (void)QTest::qWaitFor([&] { return icons->Tiles().size() == 7 && pick->rowCount() == 4; }, 10000);
            for (int i = 0; i < tree->RootItem()->childCount(); ++i)
                roots << tree->RootItem()->child(i)->text(0);
            QTreeWidgetItem *head = tree->RootItem()->child(0);
            // The node is expanded before its children are read, so the test does not depend on
            // whether they were filled in earlier.
            tree->expandItem(head);
            for (int i = 0; i < head->childCount(); ++i)
                children << head->child(i)->text(0);
            // Child 1 is department 3, the one with the quote in its name. Making it current
            // triggers the tree's action, whose result is read from DEPT below.
            tree->setCurrentItem(head->child(1));
            for (const CImgButton *tile : icons->Tiles())
                tiles << tile->text();
            // Tile 2 is the third product, 螺母. Press and release are sent one after the other to
            // make up a full click.
            QTest::mousePress(icons->Tiles().at(2), Qt::LeftButton);
            QTest::mouseRelease(icons->Tiles().at(2), Qt::LeftButton);
            picked = pick->GetValue();
            // The code is read from grid column 1, not 0, although CODE is the first column named
            // in the design.
            for (int row = 0; row < pick->rowCount(); ++row)
                if (pick->IsRowChecked(row))
                    checkedCodes << pick->item(row, 1)->text();
            // The grid's value is taken after the click, so it includes the added row.
            QTest::mouseClick(add, Qt::LeftButton);
            lines = grid->GetValue();
            // Both edits are read through the panel once the tree and the tile have acted; an
            // action that did not arrive would leave the value empty.
            dept = window->Panel().GetControlValue(QStringLiteral("DEPT"));
            product = window->Panel().GetControlValue(QStringLiteral("PRODUCT"));
            clientroad::SaveScreenshot(window, QStringLiteral("panel-lists.png"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(roots, (QStringList{"总公司", "分公司"}));
        // Only direct children count: 华东区 belongs to 销售部 and is not listed. The quote comes back
        // single.
        QCOMPARE(children, (QStringList{"销售部", "O'Brien 工作室"}));
        QCOMPARE(dept, QStringLiteral("O'Brien 工作室"));
        QCOMPARE(tiles, (QStringList{"螺丝", "垫片", "螺母", "弹簧", "轴承", "齿轮", "皮带"}));
        QCOMPARE(product, QStringLiteral("螺母"));
        QCOMPARE(picked, QStringLiteral("12;3"));
        // Codes are matched whole: the stored 12;3 ticks 12 and 3 but not 1, although the text
        // begins with that digit.
        QCOMPARE(checkedCodes, (QStringList{"12", "3"}));
        // The first two lines are the stored ones. The third is the added row: its number 3
        // followed by four spaces, the separators before the four columns that are still empty.
        QCOMPARE(lines, QStringLiteral("1 螺丝 √ 个 10\r\n2 垫片 × 箱 5\r\n3    "));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    void exits()
    {
        // Waits in the queue before the frame is closed, for the question asked on leaving the
        // program.
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

QTEST_MAIN(TestPanelLists)
#include "tst_panellists.moc"
