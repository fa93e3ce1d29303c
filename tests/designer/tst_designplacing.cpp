// Placing controls on the designer's canvas with the mouse: each tool's kind, size and default
// name, free numbers per kind, the container a press finds (group box, tab page, window), the OK
// and Cancel pair, the record-count and page-button groups and their binding, and the composite
// tools whose dialogs are cancelled.
#include "controls/CGroupBox.h"
#include "controls/CListBoxCh.h"
#include "controls/CStaticCh.h"
#include "controls/CTabCtrlTemplate.h"
#include "controls/CWBButton.h"
#include "designer/DesignerCommands.h"
#include "designer/ToolDialogs.h"
#include "designer/records/DesignRecord.h"
#include "foundation/XmlItems.h"
#include "grid/CGridCtrl.h"
#include "controls/CIconView.h"
#include "tests/designer/CanvasFixture.h"

using namespace canvas;

namespace {

// Reads a live control back into a new design record that the caller owns, so tests can compare
// the slots that would be stored instead of widget members. Used as a temporary, the record lives
// only to the end of that statement.
std::unique_ptr<CDlgFile1> slotsOf(QWidget *control)
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = GetControlKind(control);
    SaveDesignSlots(control, *r);
    return r;
}

// The one item of a message list: ACCEPT, SENDCON, MESSAGETYPE, MESSAGEPAR.
QStringList messageItem(const QString &list)
{
    // A list that does not parse or does not hold exactly one item gives a single marker string.
    // It can never equal the four expected values, so the comparison fails with a readable text,
    // and first() is not reached on an empty list.
    QList<XmlItem> items;
    if (!ReadXmlItems(list, &items) || items.size() != 1)
        return {QStringLiteral("<not one item>")};
    const XmlItem &item = items.first();
    return {item.attribute(QStringLiteral("ACCEPT")), item.attribute(QStringLiteral("SENDCON")),
            item.attribute(QStringLiteral("MESSAGETYPE")), item.attribute(QStringLiteral("MESSAGEPAR"))};
}

} // namespace

// Each test loads a design into a new canvas fixture, arms a tool with its command number or calls
// the placing functions directly, and then reads the results from the widgets, the canvas list and
// the stored slots. A press goes through the armed tool to a container and creates the control
// there. Composite tools work in two steps: a plan function computes kinds, names and rectangles
// without any widget, and PlaceControls turns the plan into controls. Some tests therefore check
// plans alone and need no canvas.
class TestDesignPlacing : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    // Takes ownership of the design to load. Without one it builds a bare window 700 by 500, large
    // enough for the press points the tests use.
    void openEmpty(std::unique_ptr<CDlgFile1> root = nullptr)
    {
        f = std::make_unique<Fixture>();
        if (!root)
            root = design::Window(QStringLiteral("W"), 700, 500);
        QVERIFY(f->open(5, *root));
    }

private slots:
    // Qt Test calls this after each test function and each data row, so armed tools, prompts and
    // the modified flag do not carry over into the next one.
    void cleanup() { f.reset(); }

    // An armed tool places one control of its kind at the press point, with its default size
    // and the first name of its word, in the window's list and the canvas list; it disarms.
    void toolPlacesItsKind_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("label") << 32786 << int(CK_STATIC) << QSize(50, 25) << "Static0";
        QTest::newRow("group box") << 32803 << int(CK_GROUP) << QSize(100, 80) << "Group0";
        QTest::newRow("drop-down") << 32790 << int(CK_LISTBOX) << QSize(90, 100) << "ListBox0";
        QTest::newRow("grid") << 32792 << int(CK_GRID) << QSize(100, 100) << "Grid0";
        QTest::newRow("tab strip") << 32796 << int(CK_TABCTRL) << QSize(100, 100) << "TabCtrl0";
        QTest::newRow("checked list") << 32885 << int(CK_CHECKLISTBOX) << QSize(100, 100) << "CheckListBox0";
        QTest::newRow("map, on no toolbar") << 32910 << int(CK_DITU) << QSize(100, 100) << "Ditu0";
        QTest::newRow("progress") << 32952 << int(CK_PROGRESS) << QSize(300, 50) << "Progress0";
    }
    void toolPlacesItsKind()
    {
        QFETCH(int, command);
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(QString, name);
        openEmpty();
        CDlgView &view = *f->view;
        // The command only arms the tool; the control is created by the press that follows.
        view.OnCommand(command);
        QVERIFY(view.ArmedTool >= 0);
        // inWindow turns a point of the designed window into one of the canvas. The geometry below
        // is relative to the window again, so it must show (30, 40).
        Click(view, f->inWindow(QPoint(30, 40)));
        QCOMPARE(view.ArmedTool, -1);
        QCOMPARE(view.Modified, 1);
        QWidget *placed = f->named(name);
        QVERIFY(placed);
        QCOMPARE(GetControlKind(placed), kind);
        QCOMPARE(placed->parentWidget(), view.DesignedWindow());
        QCOMPARE(placed->geometry(), QRect(QPoint(30, 40), size));
        // The name must reach the stored slot as well as the lists, because the slot is what a
        // saved design keeps.
        QCOMPARE(slotsOf(placed)->Str1, name);
        QCOMPARE(Names(view.DesignedWindow()->Panel().ControlList), QStringList{name});
    }

    // Numbers are free per kind; a renamed control frees its number.
    void defaultNames()
    {
        // The label holds number 1 and the edit carries a label's word with number 0. Numbers that
        // were counted over all kinds would give the first new label 2 instead of 0.
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        root->Children.push_back(design::Label(QStringLiteral("Static1"), QRect(5, 5, 50, 20)));
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("Static0"), QRect(5, 30, 50, 20)));
        openEmpty(std::move(root));
        CDlgView &view = *f->view;
        QWidget *window = view.DesignedWindow();
        // An edit named Static0 does not take the label's number.
        auto *first = qobject_cast<CStaticCh *>(view.CreateControlOfKind(CK_STATIC, window, QPoint(100, 5)));
        QVERIFY(first);
        QVERIFY(view.CreateControlOfKind(CK_STATIC, window, QPoint(100, 40)));
        // The first three entries are the window and the two loaded controls, so mid(3) leaves the
        // two new labels. The second one skips the 1 already in use and becomes Static2.
        QCOMPARE(Names(view.ControlList).mid(3),
                 (QStringList{QStringLiteral("Static0"), QStringLiteral("Static2")}));
        first->m_strName = QStringLiteral("Caption");
        // Static0 is free again at once, which shows that names are looked up in the current
        // controls and not taken from a running counter.
        QCOMPARE(view.MakeDefaultControlName(CK_STATIC), QStringLiteral("Static0"));
        // The only edit is called Static0, so no edit uses the word Edit yet.
        QCOMPARE(view.MakeDefaultControlName(CK_EDIT), QStringLiteral("Edit0"));
    }

    // A press outside the designed window places nothing and leaves the flag alone.
    void pressOutsideTheWindow()
    {
        openEmpty();
        CDlgView &view = *f->view;
        view.OnCommand(32786);
        // The point lies 20 px to the right of the window's edge. The press still uses up the
        // tool, but the list keeps the window alone.
        Click(view, view.WindowRect().topRight() + QPoint(20, 10));
        QCOMPARE(view.ArmedTool, -1);
        QCOMPARE(view.Modified, 0);
        QCOMPARE(view.ControlList.size(), 1);
    }

    // A group box on a tab page: the later of the strip and the box in the canvas list takes
    // the control. After loading the strip stands after its pages' controls; after a rebuild
    // before them.
    void groupBoxOnATabPage()
    {
        // The group box sits on the page, so a press inside it lies in the strip and in the box at
        // the same time. Only their order in the canvas list decides which one takes the control.
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        auto strip = At(design::TabStrip(QStringLiteral("T")), QRect(10, 10, 400, 300));
        auto page = design::TabPage(QStringLiteral("页"));
        auto group = At(design::GroupBox(QStringLiteral("G")), QRect(20, 40, 200, 150));
        page->Children.push_back(std::move(group));
        strip->Children.push_back(std::move(page));
        root->Children.push_back(std::move(strip));
        openEmpty(std::move(root));
        CDlgView &view = *f->view;
        // The page itself has no entry of its own in the list. T stands last here and therefore
        // wins the first press.
        QCOMPARE(Names(view.ControlList), (QStringList{"W", "G", "T"}));
        auto *box = qobject_cast<CGroupBox *>(f->named(QStringLiteral("G")));
        QVERIFY(box);
        const QPoint inBox = Inside(view, box, QPoint(60, 60));

        view.OnCommand(32787);
        Click(view, inBox);
        QWidget *onPage = f->named(QStringLiteral("Edit0"));
        QVERIFY(onPage);
        // The parent's type is verified first, because the static_cast in the next check relies on
        // it.
        QVERIFY(qobject_cast<CTabCtrlTemplate *>(onPage->parentWidget()));
        QCOMPARE(Names(static_cast<CTabCtrlTemplate *>(onPage->parentWidget())->ChildList()),
                 (QStringList{"G", "Edit0"}));

        // The rebuild puts G after T, so the same kind of press now goes to the group box.
        view.RebuildControlList();
        QCOMPARE(Names(view.ControlList), (QStringList{"W", "T", "G", "Edit0"}));
        view.OnCommand(32787);
        // 30 px further down is still inside the box: 60 + 30 = 90 of its height of 150.
        Click(view, inBox + QPoint(0, 30));
        QWidget *inGroup = f->named(QStringLiteral("Edit1"));
        QVERIFY(inGroup);
        // The comparison uses ChildParent(), the widget the box names as the parent for its
        // controls, and not the box itself.
        QCOMPARE(inGroup->parentWidget(), box->ChildParent());
        QCOMPARE(Names(box->ChildList()), QStringList{"Edit1"});
    }

    // 确定 and 取消 touch, send MT_OK and MT_CANCEL to the window, and only on the window itself.
    void okAndCancelPair()
    {
        auto root = design::Window(QStringLiteral("订单"), 700, 500);
        root->Children.push_back(At(design::GroupBox(QStringLiteral("G")), QRect(300, 200, 200, 150)));
        openEmpty(std::move(root));
        CDlgView &view = *f->view;
        view.OnCommand(32875);
        // The press hits the group box, so the pair is refused with one warning. The list still
        // holds the window and the box only, and the design counts as unmodified.
        Click(view, Inside(view, f->named(QStringLiteral("G")), QPoint(50, 50)));
        QCOMPARE(f->prompt.texts(),
                 QStringList{QStringLiteral("确定取消组合按钮只能放在对话框窗口下,不能放在子窗口中")});
        QCOMPARE(f->prompt.boxes.first().caption, QStringLiteral("警告"));
        QCOMPARE(view.ControlList.size(), 2);
        QCOMPARE(view.Modified, 0);

        // The tool is armed again for a press on the window itself, to the left of and clear of
        // the group box.
        view.OnCommand(32875);
        Click(view, f->inWindow(QPoint(20, 250)));
        auto *ok = qobject_cast<CWBButton *>(f->named(QStringLiteral("IDOK")));
        auto *cancel = qobject_cast<CWBButton *>(f->named(QStringLiteral("IDCANCEL")));
        QVERIFY(ok && cancel);
        QCOMPARE(ok->geometry(), QRect(20, 250, 100, 20));
        // The two buttons are 100 px wide and touch, so Cancel starts at 20 + 100 = 120.
        QCOMPARE(cancel->geometry(), QRect(120, 250, 100, 20));
        // The messages are addressed by the window's name, so it is read from the panel and not
        // written out as a literal.
        const QString window = view.DesignedWindow()->Panel().WindowName;
        // Both messages carry condition 0 and no parameter; they differ only in their type, 4 for
        // OK and 5 for Cancel.
        QCOMPARE(messageItem(ok->m_strMessages), (QStringList{window, "0", "4", ""}));
        QCOMPARE(messageItem(cancel->m_strMessages), (QStringList{window, "0", "5", ""}));
        QCOMPARE(ok->m_strCaption, QStringLiteral("确定"));
        QCOMPARE(view.Modified, 1);
    }

    // The record-count row and the page buttons, bound to a grid, an icon view, or nothing.
    void recordCountAndPageButtons()
    {
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        root->Children.push_back(design::Grid(QStringLiteral("G")));
        root->Children.push_back(design::Control(CK_ICONVIEW, QStringLiteral("I"), QRect(400, 10, 100, 100)));
        root->Children.push_back(design::Label(QStringLiteral("L")));
        openEmpty(std::move(root));
        CDlgView &view = *f->view;
        QWidget *window = view.DesignedWindow();
        const GridRecordNames names{QStringLiteral("G"), QStringLiteral("Cnt"),
                                    QStringLiteral("Pages"), QStringLiteral("Cur")};
        // PlaceControls returns the controls in the plan's order, which the checks by index below
        // rely on.
        const QList<QWidget *> row = view.PlaceControls(RecordCountPlan(QPoint(10, 300), names), window);
        QCOMPARE(row.size(), 7);
        QList<int> widths;
        // Each control must begin where the one before it ends. With the widths below, the left
        // edges are 10, 80, 110, 140, 170, 240 and 300.
        int x = 10;
        for (QWidget *control : row) {
            widths << control->width();
            QCOMPARE(control->geometry().topLeft(), QPoint(x, 300));
            QCOMPARE(control->height(), 20);
            x += control->width();
        }
        QCOMPARE(widths, (QList<int>{70, 30, 30, 30, 70, 60, 20}));
        QCOMPARE(slotsOf(row[1])->Str1, QStringLiteral("Cnt"));
        QCOMPARE(slotsOf(row[1])->Int6, 1);
        QCOMPARE(slotsOf(row[3])->Str1, QStringLiteral("Pages"));
        auto *list = qobject_cast<CListBoxCh *>(row[5]);
        QVERIFY(list);
        QCOMPARE(slotsOf(list)->Str1, QStringLiteral("Cur"));
        QCOMPARE(list->m_nStyle, int(CListBoxCh::DropList));
        // The drop-down list sends its message to the grid G and passes its own name Cur as the
        // parameter.
        QCOMPARE(messageItem(list->m_strMessages), (QStringList{"G", "0", "21", "Cur"}));
        QCOMPARE(qobject_cast<CStaticCh *>(row[0])->m_strCaption, QStringLiteral("共有记录数:"));

        const QList<QWidget *> pages = view.PlaceControls(PageButtonPlan(QPoint(10, 350), names), window);
        QCOMPARE(pages.size(), 5);
        // The buttons of a pair stand 3 px apart: 10 + 35 + 3 = 48 and 155 + 35 + 3 = 193. The
        // wider control in the middle sits 5 px lower than the buttons.
        const QList<QPoint> at{{10, 350}, {48, 350}, {90, 355}, {155, 350}, {193, 350}};
        const QStringList tips{"首页", "向前", "", "向后", "尾页"};
        // The middle entry has type 21, the same as the drop-down list of the record-count row, so
        // both send the grid the same message.
        const QStringList types{"25", "23", "21", "24", "26"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pages[i]->geometry().topLeft(), at[i]);
            QCOMPARE(pages[i]->size(), i == 2 ? QSize(60, 25) : QSize(35, 25));
            const auto r = slotsOf(pages[i]);
            // The middle control keeps its message list in Str3 and the buttons keep theirs in
            // Str8, so the slot to read depends on the index.
            QCOMPARE(messageItem(i == 2 ? r->Str3 : r->Str8), (QStringList{"G", "0", types[i], "Cur"}));
            if (i != 2) {
                QCOMPARE(r->Str9, tips[i]);
                QCOMPARE(r->Int6, 0);
                QCOMPARE(r->Int7, 1);
                QVERIFY(!r->Blob1.isEmpty());
            }
        }

        // Binding finds the control by the first name and writes the other three into its slots.
        // Which slots depends on the kind: Str12 to Str14 for the grid, Str15 to Str17 for the
        // icon view.
        view.BindGridNames(names);
        const auto grid = slotsOf(f->named(QStringLiteral("G")));
        QCOMPARE((QStringList{grid->Str12, grid->Str13, grid->Str14}), (QStringList{"Cnt", "Pages", "Cur"}));
        view.BindGridNames({QStringLiteral("I"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        const auto icons = slotsOf(f->named(QStringLiteral("I")));
        QCOMPARE((QStringList{icons->Str15, icons->Str16, icons->Str17}), (QStringList{"a", "b", "c"}));
        // The label's bytes are taken before the binding call, so the comparison afterwards shows
        // that a control of another kind is left unchanged in every stored slot.
        const QByteArray label = ObjectToBytes(*slotsOf(f->named(QStringLiteral("L"))));
        view.BindGridNames({QStringLiteral("L"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        QCOMPARE(ObjectToBytes(*slotsOf(f->named(QStringLiteral("L")))), label);
    }

    // The sum and average row: a caption 13 px per character and a sunken box per named item.
    void sumAndAverageRow()
    {
        // The dash separates the name from the column. The item "-Skipped" has nothing before its
        // dash and yields no control.
        const QList<PlannedControl> plan = SumAveragePlan(
            QPoint(5, 7), {QStringLiteral("合计-Amount;-Skipped"), QStringLiteral("均价-Price")});
        // Two named items give a caption and a box each. The lefts add up: 5 + 2 * 13 = 31, 31 +
        // 50 = 81.
        QCOMPARE(plan.size(), 4);
        QCOMPARE(plan[0].rect, QRect(5, 7, 26, 20));
        QCOMPARE(plan[1].rect, QRect(31, 7, 50, 20));
        QCOMPARE(plan[1].name, QStringLiteral("合计"));
        QCOMPARE(plan[2].rect, QRect(81, 7, 26, 20));
        QCOMPARE(plan[3].name, QStringLiteral("均价"));
    }

    // The field import: kinds by ADO type, rows of columns, captions before the controls, no
    // control for binary fields; the blank grid of captioned edits.
    void fieldImportLayout()
    {
        // Up to the last part the test looks at plans only; no widget exists until openEmpty is
        // called.
        FieldImport import;
        import.lead = 0;
        import.columns = 2;
        import.captionSize = QSize(60, 20);
        import.controlSize = QSize(100, 22);
        import.horizontalGap = 5;
        import.verticalGap = 8;
        import.fields = {{QStringLiteral("Name"), 202}, {QStringLiteral("Born"), 135},
                         {QStringLiteral("Photo"), 205}, {QStringLiteral("Ok"), 11}};
        QList<PlannedControl> plan = FieldImportPlan(QPoint(10, 10), import);
        QList<int> kinds;
        QList<QRect> rects;
        QStringList names;
        for (const PlannedControl &p : plan) {
            kinds << p.kind;
            rects << p.rect;
            names << p.name;
        }
        // Kind 1 is a caption. Type 202 becomes kind 3, type 135 kind 7 and type 11 kind 5. Photo,
        // type 205, has its caption only, so four fields give seven entries and not eight.
        QCOMPARE(kinds, (QList<int>{1, 3, 1, 7, 1, 1, 5}));
        // A cell is caption, gap and control: 10 + 60 + 5 = 75, and the next cell starts at 75 +
        // 100 + 5 = 180. A row is 22 + 8 = 30 px high. Photo still fills its whole cell, so Ok
        // starts at 180 and does not move up to the caption.
        QCOMPARE(rects, (QList<QRect>{QRect(10, 10, 60, 20), QRect(75, 10, 100, 22),
                                      QRect(180, 10, 60, 20), QRect(245, 10, 100, 22),
                                      QRect(10, 40, 60, 20), QRect(180, 40, 60, 20),
                                      QRect(245, 40, 100, 22)}));
        // Captions have no name in the plan, which leaves their naming to the placing step.
        QCOMPARE(names, (QStringList{"", "Name", "", "Born", "", "", "Ok"}));

        import.captions = false;
        import.columns = 3;
        import.fields.removeAt(2);
        // Without captions a cell is only the control and one gap, so the three fields start at
        // 10, 115 and 220.
        plan = FieldImportPlan(QPoint(10, 10), import);
        QCOMPARE(plan.size(), 3);
        QCOMPARE(plan[1].rect.topLeft(), QPoint(115, 10));
        QCOMPARE(plan[2].rect.topLeft(), QPoint(220, 10));

        import.lead = 2;
        import.rows = 2;
        import.columns = 2;
        import.captions = true;
        plan = FieldImportPlan(QPoint(0, 0), import);
        // With lead 2 the grid's size decides and not the field list: 2 rows of 2 cells with a
        // caption and an edit each make 8 entries, although three fields are still set.
        QCOMPARE(plan.size(), 8);
        // This is the caption of the fourth cell: x is 60 + 5 + 100 + 5 = 170 and y is 22 + 8 =
        // 30.
        QCOMPARE(plan[6].rect, QRect(170, 30, 60, 20));
        QCOMPARE(plan[7].kind, int(CK_EDIT));
        QVERIFY(plan[7].name.isEmpty());
        import.lead = 3;
        // A lead of 3 produces an empty plan, so nothing would be placed.
        QVERIFY(FieldImportPlan(QPoint(0, 0), import).isEmpty());

        // Placed, the captions carry the field names.
        openEmpty();
        import.lead = 0;
        import.columns = 1;
        const QList<QWidget *> placed = f->view->PlaceControls(FieldImportPlan(QPoint(5, 5), import),
                                                               f->view->DesignedWindow());
        // Three fields with a caption and a control each. All of them are placed although rows is
        // still 2 and there is one column, so rows does not limit an import by fields.
        QCOMPARE(placed.size(), 6);
        QCOMPARE(qobject_cast<CStaticCh *>(placed[0])->m_strCaption, QStringLiteral("Name"));
        // An empty name in the plan is replaced by the next free default name of its kind, while a
        // control with a planned name keeps it.
        QCOMPARE(slotsOf(placed[0])->Str1, QStringLiteral("Static0"));
        QCOMPARE(slotsOf(placed[1])->Str1, QStringLiteral("Name"));
        QCOMPARE(slotsOf(placed[2])->Str1, QStringLiteral("Static1"));
    }

    // A composite tool whose dialog is cancelled places nothing but marks the design modified.
    void compositeToolsCancelled_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("record count") << 32873;
        QTest::newRow("page buttons") << 32949;
        QTest::newRow("sums") << 32874;
        QTest::newRow("auto-import") << 32797;
    }
    void compositeToolsCancelled()
    {
        QFETCH(int, command);
        openEmpty();
        CDlgView &view = *f->view;
        view.OnCommand(command);
        Click(view, f->inWindow(QPoint(20, 20)));
        QVERIFY(f->prompt.boxes.isEmpty());
        // Only the window is in the list. The flag is set all the same, unlike after a press
        // outside the window, which leaves it at 0.
        QCOMPARE(view.ControlList.size(), 1);
        QCOMPARE(view.Modified, 1);
        QCOMPARE(view.ArmedTool, -1);
    }
};

// Provides main() and runs the private slots. The class is declared in a source file with
// Q_OBJECT, so the generated moc file has to be included after it.
QTEST_MAIN(TestDesignPlacing)
#include "tst_designplacing.moc"
