// The dialogs of the composite tools, pressed in the window with the tool armed: the record-count
// names proposed from the grid's digits and refused when a control already carries them, the sum
// and average lists refused for a grid without any, the field import's settings document and its
// data sources (tab pages looked into, group boxes not, the window's last saved design only); and
// what the canvas places from each answer.
#include "controls/CStaticCh.h"
#include "designer/CFieldInput.h"
#include "designer/CInputGridRecord.h"
#include "designer/ToolDialogs.h"
#include "designer/records/DesignRecord.h"
#include "tests/designer/CanvasFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace canvas;

namespace {

std::unique_ptr<CDlgFile1> recordOf(QWidget *control)
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = GetControlKind(control);
    SaveDesignSlots(control, *r);
    return r;
}

template <class W>
W *child(QObject *dialog, const char *id)
{
    return dialog->findChild<W *>(QString::fromLatin1(id));
}

void pressOk(QObject *dialog)
{
    child<QPushButton>(dialog, "1")->click();
}

int resultOf(QObject *dialog)
{
    return qobject_cast<QDialog *>(dialog)->result();
}

QStringList listTexts(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList captions(const QList<CtrlEntry> &list)
{
    QStringList out;
    for (const CtrlEntry &entry : list)
        if (auto *label = qobject_cast<CStaticCh *>(entry.control.data()))
            out << label->m_strCaption;
    return out;
}

} // namespace

class TestToolDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    void open(std::unique_ptr<CDlgFile1> root)
    {
        f = std::make_unique<Fixture>();
        QVERIFY(f->open(5, *root));
    }
    // Arms the tool, presses in the window and runs script in the dialog that opens.
    void pressTool(int command, const std::function<int(QObject *)> &script,
                   const QPoint &at = QPoint(20, 300))
    {
        f->prompt.dialogs.enqueue(script);
        f->view->OnCommand(command);
        Click(*f->view, f->inWindow(at));
    }

private slots:
    void cleanup() { f.reset(); }

    // Unset names are proposed from every digit of the chosen control's name, with their notes;
    // names the control holds are shown as they are.
    void recordCountProposals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("notes");
        const QStringList autoNotes{"总记录数自动生成", "总页数自动生成", "当前页自动生成"};
        QTest::newRow("grid") << int(CK_GRID) << "Grid12" << ""
                              << QStringList{"总记录数12", "总页数12", "当前页12"} << autoNotes;
        QTest::newRow("digits spread") << int(CK_GRID) << "Gr1d2" << ""
                                       << QStringList{"总记录数12", "总页数12", "当前页12"} << autoNotes;
        QTest::newRow("icon view, no digits") << int(CK_ICONVIEW) << "Icons" << ""
                                              << QStringList{"总记录数", "总页数", "当前页"} << autoNotes;
        QTest::newRow("names set") << int(CK_GRID) << "Grid3" << "N"
                                   << QStringList{"N1", "N2", "N3"} << QStringList{"", "", ""};
    }
    void recordCountProposals()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QStringList, names);
        QFETCH(QStringList, notes);
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        root->Children.push_back(design::Label(QStringLiteral("L")));
        auto control = design::Control(kind, name, QRect(10, 40, 200, 100));
        if (!stored.isEmpty()) {
            control->Str12 = stored + u'1';
            control->Str13 = stored + u'2';
            control->Str14 = stored + u'3';
        }
        root->Children.push_back(std::move(control));
        open(std::move(root));
        CInputGridRecord dialog(f->view.get());
        dialog.OnInitDialog();
        auto *grids = child<QComboBox>(&dialog, "1002");
        QCOMPARE(grids->count(), 1);
        QCOMPARE(grids->currentIndex(), -1);
        grids->setCurrentIndex(0);
        QCOMPARE((QStringList{child<QLineEdit>(&dialog, "1010")->text(), child<QLineEdit>(&dialog, "1011")->text(),
                              child<QLineEdit>(&dialog, "1012")->text()}),
                 names);
        QCOMPARE((QStringList{child<QLabel>(&dialog, "1046")->text(), child<QLabel>(&dialog, "1047")->text(),
                              child<QLabel>(&dialog, "1048")->text()}),
                 notes);
    }

    // OK refuses in order: no grid, an empty name, a name a control already carries; the row the
    // canvas then places carries the names and the grid is bound to them.
    void recordCountRefusalsThenPlaced()
    {
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        auto grid = design::Grid(QStringLiteral("Grid2"), 0, QRect(10, 40, 300, 200));
        grid->Str12 = QStringLiteral("Taken");
        root->Children.push_back(std::move(grid));
        root->Children.push_back(design::Label(QStringLiteral("Taken"), QRect(400, 10, 50, 20)));
        open(std::move(root));
        pressTool(32873, [](QObject *d) {
            pressOk(d);
            child<QComboBox>(d, "1002")->setCurrentIndex(0);
            child<QLineEdit>(d, "1011")->clear();
            pressOk(d);
            child<QLineEdit>(d, "1011")->setText(QStringLiteral("Pages2"));
            pressOk(d);
            child<QLineEdit>(d, "1010")->setText(QStringLiteral("Count2"));
            pressOk(d);
            return resultOf(d);
        });
        QCOMPARE(f->prompt.texts(), (QStringList{"请选择要导入的表格名称", "请将要导入的各项控件名称填写好",
                                                  "已有控件与当前填写的记录数控件相同,请换一个不同的名称"}));
        for (const auto &box : std::as_const(f->prompt.boxes))
            QCOMPARE(box.caption, QStringLiteral("提示"));
        QWidget *count = f->named(QStringLiteral("Count2"));
        QWidget *pages = f->named(QStringLiteral("Pages2"));
        QWidget *current = f->named(QStringLiteral("当前页2"));
        QVERIFY(count && pages && current);
        QCOMPARE(count->geometry(), QRect(90, 300, 30, 20));
        QCOMPARE(GetControlKind(current), int(CK_LISTBOX));
        const auto bound = recordOf(f->named(QStringLiteral("Grid2")));
        QCOMPARE((QStringList{bound->Str12, bound->Str13, bound->Str14}),
                 (QStringList{"Count2", "Pages2", "当前页2"}));
        QCOMPARE(f->view->Modified, 1);
    }

    // The page buttons ask the same dialog; a cancelled one places nothing but marks the design.
    void pageButtonsFromTheDialog()
    {
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        root->Children.push_back(design::Grid(QStringLiteral("Grid7"), 0, QRect(10, 40, 300, 200)));
        open(std::move(root));
        pressTool(32949, [](QObject *d) {
            child<QPushButton>(d, "2")->click();
            return resultOf(d);
        });
        QCOMPARE(f->view->ControlList.size(), 2);
        QCOMPARE(f->view->Modified, 1);
        pressTool(32949, [](QObject *d) {
            child<QComboBox>(d, "1002")->setCurrentIndex(0);
            pressOk(d);
            return resultOf(d);
        });
        QCOMPARE(f->view->ControlList.size(), 2 + 5);
        QVERIFY(f->named(QStringLiteral("当前页7")));
        QCOMPARE(recordOf(f->named(QStringLiteral("Grid7")))->Str14, QStringLiteral("当前页7"));
    }

    // A grid without sums and averages is refused whatever was typed; a grid with them places its
    // items, edited ones as edited.
    void sumsAndAverages()
    {
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        root->Children.push_back(design::Grid(QStringLiteral("Plain"), 0, QRect(10, 40, 100, 100)));
        auto sums = design::Grid(QStringLiteral("Sums"), 0, QRect(120, 40, 100, 100));
        sums->Str7 = QStringLiteral("合计-AMOUNT");
        root->Children.push_back(std::move(sums));
        root->Children.push_back(design::Label(QStringLiteral("L")));
        open(std::move(root));
        QStringList grids;
        pressTool(32874, [&](QObject *d) {
            auto *combo = child<QComboBox>(d, "1002");
            for (int i = 0; i < combo->count(); ++i)
                grids << combo->itemText(i);
            pressOk(d);
            combo->setCurrentIndex(0);
            child<QLineEdit>(d, "1010")->setText(QStringLiteral("总数-AMOUNT"));
            pressOk(d);
            combo->setCurrentIndex(1);
            child<QLineEdit>(d, "1011")->setText(QStringLiteral("均价-PRICE"));
            pressOk(d);
            return resultOf(d);
        });
        QCOMPARE(grids, (QStringList{"Plain", "Sums"}));
        QCOMPARE(f->prompt.texts(), (QStringList{"请选择要导入的表格名称", "表格中无合计或平均设置,不用导入"}));
        QVERIFY(f->named(QStringLiteral("合计")));
        QVERIFY(f->named(QStringLiteral("均价")));
        QCOMPARE(captions(f->view->ControlList).mid(1), (QStringList{"合计", "", "均价", ""}));
    }

    // The settings document: the layout numbers in their order, then the checked fields in the
    // query's order with their types; sources of the parent's stored window look into tab pages
    // and not into group boxes; the custom import writes an empty ITEM and places a blank grid.
    void fieldImportDocument()
    {
        auto parent = design::Window(QStringLiteral("PW"));
        parent->Str3 = QStringLiteral("select 1 as ONE");
        auto box = design::GroupBox(QStringLiteral("Box"));
        box->Children.push_back(design::Grid(QStringLiteral("BoxGrid")));
        parent->Children.push_back(std::move(box));
        auto strip = design::TabStrip(QStringLiteral("Tabs"));
        auto page = design::TabPage(QStringLiteral("P1"));
        auto tabGrid = design::Grid(QStringLiteral("TabGrid"));
        tabGrid->Str2 = QStringLiteral("select NAME, AMOUNT, BORN from People where ID=?id");
        page->Children.push_back(std::move(tabGrid));
        strip->Children.push_back(std::move(page));
        parent->Children.push_back(std::move(strip));
        open(design::Window(QStringLiteral("W"), 700, 500));
        QVERIFY(f->db.execute("create table People(ID integer, NAME varchar(20), AMOUNT integer, BORN datetime)"));
        QVERIFY(f->db.storeDesign(4, *parent));
        f->view->ParentId = 4;

        QStringList sources, fields;
        QStringList boxes;
        f->prompt.dialogs.enqueue([&](QObject *d) {
            auto *dialog = qobject_cast<QDialog *>(d);
            pressOk(d);
            boxes = f->prompt.texts();
            child<QComboBox>(d, "1002")->setCurrentIndex(0);
            auto *sourceList = child<QListWidget>(d, "1000");
            sources = listTexts(sourceList);
            sourceList->setCurrentRow(1);
            auto *fieldList = child<QListWidget>(d, "1001");
            fields = listTexts(fieldList);
            fieldList->item(0)->setCheckState(Qt::Checked);
            fieldList->item(2)->setCheckState(Qt::Checked);
            child<QLineEdit>(d, "1011")->setText(QStringLiteral("2"));
            child<QLineEdit>(d, "1010")->setText(QStringLiteral("3"));
            child<QCheckBox>(d, "1016")->setChecked(true);
            pressOk(d);
            return dialog->result();
        });
        const auto import = AskFieldImport(f->view.get(), 5, 4);
        QCOMPARE(boxes, QStringList{"请选择导入来源"});
        QCOMPARE(sources, (QStringList{"PW", "TabGrid"}));
        QCOMPARE(fields, (QStringList{"NAME", "AMOUNT", "BORN"}));
        QVERIFY(import);
        QCOMPARE(import->lead, 0);
        QCOMPARE(import->rows, 2);
        QCOMPARE(import->columns, 3);
        QVERIFY(import->captions);
        QCOMPARE(import->captionSize, QSize(60, 25));
        QCOMPARE(import->controlSize, QSize(100, 25));
        QCOMPARE(import->horizontalGap, 10);
        QCOMPARE(import->verticalGap, 10);
        QCOMPARE(import->fields.size(), 2);
        QCOMPARE(import->fields[0].name, QStringLiteral("NAME"));
        QCOMPARE(import->fields[1].name, QStringLiteral("BORN"));
        QCOMPARE(FieldControlKind(import->fields[0].type), int(CK_EDIT));
        QCOMPARE(FieldControlKind(import->fields[1].type), int(CK_DATETIME));
    }

    // The designed window's own sources come from its last saved design; "自定义导入" after fields
    // were checked writes an empty ITEM.
    void ownSourcesAndCustomImport()
    {
        open(design::Window(QStringLiteral("W"), 700, 500));
        QVERIFY(f->db.execute("create table T(A varchar(5), B integer)"));
        auto own = design::Window(QStringLiteral("W"), 700, 500);
        own->Str3 = QStringLiteral("select A, B from T");
        own->Children.push_back(design::Grid(QStringLiteral("OwnGrid")));
        QVERIFY(f->db.storeDesign(5, *own));
        f->view->OnCommand(32792);
        Click(*f->view, f->inWindow(QPoint(400, 300)));
        QVERIFY(f->named(QStringLiteral("Grid0")));
        QStringList sources;
        int checked = 0;
        f->prompt.dialogs.enqueue([&](QObject *d) {
            child<QComboBox>(d, "1002")->setCurrentIndex(1);
            sources = listTexts(child<QListWidget>(d, "1000"));
            child<QListWidget>(d, "1000")->setCurrentRow(0);
            child<QCheckBox>(d, "1039")->setChecked(true);
            auto *fields = child<QListWidget>(d, "1001");
            for (int i = 0; i < fields->count(); ++i)
                checked += fields->item(i)->checkState() == Qt::Checked ? 1 : 0;
            child<QComboBox>(d, "1002")->setCurrentIndex(2);
            child<QLineEdit>(d, "1011")->setText(QStringLiteral("2"));
            child<QLineEdit>(d, "1010")->setText(QStringLiteral("3"));
            pressOk(d);
            return resultOf(d);
        });
        CFieldInput dialog(f->view.get());
        dialog.NodeId = 5;
        QCOMPARE(dialog.DoModal(), 1);
        QCOMPARE(sources, (QStringList{"W", "OwnGrid"}));
        QCOMPARE(checked, 2);
        QCOMPARE(dialog.Result,
                 QStringLiteral("<Contents><LEAD>2</LEAD><ROWCNT>2</ROWCNT><COLCNT>3</COLCNT>"
                                "<GETCAP>0</GETCAP><CAPWID>60</CAPWID><CAPHGT>25</CAPHGT>"
                                "<CTRLWID>100</CTRLWID><CTRLHGT>25</CTRLHGT><HSIZE>10</HSIZE>"
                                "<VSIZE>10</VSIZE><ITEM/></Contents>"));
    }

    // The auto-import tool places what its dialog asks for from the press point: here a blank
    // grid of two rows of three edit boxes, 110 px and 35 px apart.
    void autoImportToolPlaces()
    {
        open(design::Window(QStringLiteral("W"), 700, 500));
        pressTool(32797, [&](QObject *d) {
            child<QComboBox>(d, "1002")->setCurrentIndex(2);
            child<QLineEdit>(d, "1011")->setText(QStringLiteral("2"));
            child<QLineEdit>(d, "1010")->setText(QStringLiteral("3"));
            pressOk(d);
            return resultOf(d);
        }, QPoint(10, 10));
        QCOMPARE(f->view->ControlList.size(), 1 + 6);
        QWidget *last = f->view->ControlList.last().control;
        QCOMPARE(GetControlKind(last), int(CK_EDIT));
        QCOMPARE(last->geometry(), QRect(230, 45, 100, 25));
        QCOMPARE(f->view->Modified, 1);
    }
};

QTEST_MAIN(TestToolDialogs)
#include "tst_tooldialogs.moc"
