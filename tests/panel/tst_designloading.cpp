// Loading a stored design through the data service and building its controls in both hosts.
#include "controls/CStaticCh.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "panel/ControlBuilders.h"
#include "grid/CGridCtrl.h"
#include "shell/DesignFrame.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QTest>

namespace {

// Returns the first entry of that name, or null when there is none; cases that go on to use the
// control rely on its having been built.
QWidget *controlNamed(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            return entry.control;
    return nullptr;
}

// Keeps the order of the list, so comparing the names checks the order of building as well.
QStringList names(const QList<CtrlEntry> &list)
{
    QStringList out;
    for (const CtrlEntry &entry : list)
        out << entry.name;
    return out;
}

} // namespace

// Each case stores a design under an id, opens it in the pop-up (CMyLog) or the tab page
// (CSheetFormView), and then inspects the PanelEngine that both hosts expose as Panel().
class TestDesignLoading : public QObject {
    Q_OBJECT

    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<QueryLog> log;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    ScriptedPrompt prompt;
    // The program's builders of the kinds some cases replace.
    const ControlBuilder dropDownBuilder = ControlBuilderFor(6);
    // Both builders are copied when the test object is made, before a case can replace them, so
    // cleanup has the real ones to put back.
    const ControlBuilder buttonBuilder = ControlBuilderFor(12);

    // Tells the tab page to show a window, by the message it gets for that. The record lives on
    // the stack, which is enough because SendMessage returns only after the view has handled it.
    void sheetRecord(CSheetFormView &view, int id)
    {
        SheetRecord record;
        record.moduleId = id;
        record.moduleName = QStringLiteral("M%1").arg(id);
        SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
    }

private slots:
    void init()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        // Needs the gateway, so it comes after the database.
        log = std::make_unique<QueryLog>(db->gateway());
        mainWindow = std::make_unique<MainWindowStandIn>();
    }
    void cleanup()
    {
        // The log was attached to the database's gateway, so it is released before the database
        // goes.
        log.reset();
        db.reset();
        mainWindow.reset();
        // The builders are set for the whole process. One case installs a lambda that writes to a
        // local variable of its own; left in place, it would write to a dead variable when the
        // next drop-down is built.
        SetControlBuilder(6, dropDownBuilder);
        SetControlBuilder(12, buttonBuilder);
    }

    void exactDesignQuery()
    {
        auto root = design::Window(QStringLiteral("W"));
        root->Children.push_back(design::Label(QStringLiteral("L1")));
        QVERIFY(db->storeDesign(7, *root));
        CMyLog dialog;
        dialog.Panel().ModelId = 7;
        QVERIFY(dialog.GenerateWindow());
        QCOMPARE(log->queries().size(), 1);
        // Compared to the character, including the two spaces after "from".
        QCOMPARE(log->queries().first().sql,
                 QStringLiteral("select NodeType,ShowObject from  model where id=7"));
        QCOMPARE(names(dialog.Panel().ControlList), QStringList{"L1"});
    }

    // Id 0 means no design: loading fails before anything is asked of the service.
    void noModelNoQuery()
    {
        CMyLog dialog;
        dialog.Panel().ModelId = 0;
        QVERIFY(!dialog.GenerateWindow());
        QVERIFY(log->queries().isEmpty());
    }

    // Of the types 0 to 6 only 2, 3 and 5 have their design built; the others are refused although
    // a valid design is stored with them.
    void nodeTypes_data()
    {
        QTest::addColumn<int>("nodeType");
        QTest::addColumn<bool>("built");
        for (int type = 0; type <= 6; ++type)
            QTest::newRow(qPrintable(QString::number(type)))
                << type << (type == 2 || type == 3 || type == 5);
    }
    void nodeTypes()
    {
        QFETCH(int, nodeType);
        QFETCH(bool, built);
        auto root = design::Window(QStringLiteral("W"));
        root->Children.push_back(design::Label(QStringLiteral("L1")));
        QVERIFY(db->storeDesign(8, *root, nodeType));
        CMyLog dialog;
        dialog.Panel().ModelId = 8;
        QCOMPARE(dialog.GenerateWindow(), built);
        QCOMPARE(dialog.Panel().AllControls.size(), built ? 1 : 0);
        // The type is taken over even when nothing is built, so a caller can still tell what kind
        // of node it was.
        QCOMPARE(dialog.Panel().NodeType, nodeType);
    }

    void nodeWithoutDesign()
    {
        // A report node carries no design: the tab reports view lock 0. A window node whose
        // design is missing fails on its buffer and reports nothing.
        QVERIFY(db->storeNode(9, 4, nullptr));
        QVERIFY(db->storeNode(10, 2, nullptr));
        CSheetFormView view;
        sheetRecord(view, 9);
        sheetRecord(view, 10);
        QVERIFY(view.Panel().AllControls.isEmpty());
        // The view's report reaches the main window as a posted event; without this call the list
        // would still be empty, as no event loop runs here.
        QCoreApplication::sendPostedEvents();
        // A pair is the window id and its view lock. Node 9 gives the pair 9 and 0, node 10 adds
        // none.
        QCOMPARE(mainWindow->noDestroy, (QList<QPair<int, int>>{{9, 0}}));
    }

    // The factors come from a usable design area of 800 by 600, not 625 high. Across, 1000/800 is
    // 1.25: 10 becomes 12.5 and ends as 12, 100 becomes 125. Down, 700/600 is about 1.167: 20
    // becomes 23.3 and ends as 23, 30 becomes 35.
    void scalingGolden()
    {
        auto root = design::Window(QStringLiteral("W"), 800, 625);
        // The view lock that the last check of this case expects back from the tab.
        root->Ext6 = 1;
        root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(10, 20, 100, 30)));
        QVERIFY(db->storeDesign(7, *root));
        CSheetFormView view;
        // Sized before the record is sent, since the controls are placed while that message is
        // handled.
        view.resize(1000, 700);
        sheetRecord(view, 7);
        QWidget *label = controlNamed(view.Panel(), QStringLiteral("L1"));
        QVERIFY(label);
        QCOMPARE(label->geometry(), QRect(12, 23, 125, 35));
        // The scaled design fills the view exactly, so there is nothing to scroll.
        QCOMPARE(view.ScrollSize(), QSize(1000, 700));
        QCoreApplication::sendPostedEvents();
        // The tab page reports the design's view lock to the main window.
        QCOMPARE(mainWindow->noDestroy, (QList<QPair<int, int>>{{7, 1}}));
    }

    // A design is stretched to a larger view but not shrunk to a smaller one. At 400 by 300 the
    // label keeps its designed place, and the scroll area stays at the design's 800 by 600.
    void smallerViewScrolls()
    {
        auto root = design::Window(QStringLiteral("W"), 800, 625);
        root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(10, 20, 100, 30)));
        QVERIFY(db->storeDesign(7, *root));
        CSheetFormView view;
        view.resize(400, 300);
        sheetRecord(view, 7);
        QCOMPARE(controlNamed(view.Panel(), QStringLiteral("L1"))->geometry(), QRect(10, 20, 100, 30));
        QCOMPARE(view.ScrollSize(), QSize(800, 600));
    }

    // The pop-up takes its size from the design instead of fitting the design to itself, so
    // controls keep their designed rectangles.
    void popupKeepsDesignSize()
    {
        auto root = design::Window(QStringLiteral("W"), 300, 200);
        root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(10, 20, 100, 30)));
        QVERIFY(db->storeDesign(7, *root));
        CMyLog dialog;
        dialog.Panel().ModelId = 7;
        QVERIFY(dialog.GenerateWindow());
        QCOMPARE(dialog.size(), DesignClientSize(QSize(300, 200)));
        QCOMPARE(controlNamed(dialog.Panel(), QStringLiteral("L1"))->geometry(), QRect(10, 20, 100, 30));
    }

    void dropDownGetsFourHeights()
    {
        QRect given;
        // Stands in for the real builder to catch the rectangle that the loader hands over, before
        // a control could change it.
        SetControlBuilder(6, [&](const CDlgFile1 &, const ControlBuildContext &, const QRect &rect,
                                 QWidget *parent) {
            given = rect;
            auto *w = new QWidget(parent);
            w->setGeometry(rect);
            return w;
        });
        auto root = design::Window(QStringLiteral("W"));
        root->Children.push_back(design::Control(6, QStringLiteral("List"), QRect(5, 6, 120, 20)));
        QVERIFY(db->storeDesign(7, *root));
        CMyLog dialog;
        dialog.Panel().ModelId = 7;
        QVERIFY(dialog.GenerateWindow());
        // The designed height of 20 arrives as 80, four times as much; position and width are
        // unchanged.
        QCOMPARE(given, QRect(5, 6, 120, 80));
    }

    // The key is stored in Int8. The buttons are named after it in decimal, so 0x41 makes B65, and
    // the keys 0 and -1 make B0 and B-1.
    void hotKeys()
    {
        // A probe that records the commands it receives takes the button's place. This also makes
        // the cast to ProbeControl further down valid.
        SetControlBuilder(12, [](const CDlgFile1 &, const ControlBuildContext &, const QRect &rect,
                                 QWidget *parent) {
            auto *w = new ProbeControl;
            w->setParent(parent);
            w->setGeometry(rect);
            return static_cast<QWidget *>(w);
        });
        auto root = design::Window(QStringLiteral("W"));
        for (int key : {0x41, 0, -1}) {
            auto button = design::Control(12, QStringLiteral("B%1").arg(key), QRect(0, 0, 10, 10));
            button->Int8 = key;
            root->Children.push_back(std::move(button));
        }
        QVERIFY(db->storeDesign(7, *root));
        CSheetFormView view;
        sheetRecord(view, 7);
        PanelEngine &p = view.Panel();
        // The button with key -1 gets no entry, while key 0 is still listed.
        QCOMPARE(p.HotKeyList.size(), 2);
        QCOMPARE(p.HotKeyList[0].keyId, 0x41);
        QCOMPARE(p.HotKeyList[1].keyId, 0);
        // In the tab page a key press of the hot key presses the button.
        auto *a = static_cast<ProbeControl *>(controlNamed(p, QStringLiteral("B65")));
        QTest::keyClick(&view, Qt::Key_A);
        QCOMPARE(a->received.size(), 1);
        QCOMPARE(a->received.first().code, int(MT_CLICK));
        // No button has this key, so the count must stay at one.
        QTest::keyClick(&view, Qt::Key_B);
        QCOMPARE(a->received.size(), 1);
        // Nothing is stored under id 8. The keys of the old window have to go even when the new
        // one cannot be loaded, or they would press buttons of a window no longer chosen.
        sheetRecord(view, 8);
        QVERIFY(p.HotKeyList.isEmpty());
    }

    // These kinds make no control and leave no entry in either list. They stand first in the
    // design, so the label and grid behind them also show that an unbuilt kind does not stop the
    // loading.
    void skippedKinds()
    {
        auto root = design::Window(QStringLiteral("W"));
        for (int kind : {14, 16, 17, 18, 19, 23, 99})
            root->Children.push_back(design::Control(kind, QStringLiteral("K%1").arg(kind),
                                                     QRect(0, 0, 10, 10)));
        root->Children.push_back(design::Label(QStringLiteral("L1")));
        root->Children.push_back(design::Grid(QStringLiteral("G1")));
        QVERIFY(db->storeDesign(7, *root));
        CMyLog dialog;
        dialog.Panel().ModelId = 7;
        QVERIFY(dialog.GenerateWindow());
        QCOMPARE(names(dialog.Panel().AllControls), (QStringList{"L1", "G1"}));
        QCOMPARE(names(dialog.Panel().ControlList), (QStringList{"L1", "G1"}));
        QVERIFY(qobject_cast<CStaticCh *>(controlNamed(dialog.Panel(), QStringLiteral("L1"))));
    }

    // Follows slots of the stored record to the fields they fill. A slot's meaning depends on the
    // kind of record: Str2 is the title of a window but the statement of a grid, and Int5 is the
    // window type in one and the page size in the other.
    void windowRecordAndSlots()
    {
        auto root = design::Window(QStringLiteral("Win"));
        root->Str2 = QStringLiteral("标题");
        root->Str3 = QStringLiteral("select 1");
        root->Str9 = QStringLiteral("G1");
        root->Int5 = 5;
        root->Ext2 = 0;
        root->Ext5 = 1;
        auto label = design::Label(QStringLiteral("L1"), QRect(1, 2, 50, 20), QStringLiteral("名称"));
        label->Int7 = 1;
        label->Int8 = 2;
        label->Ext4 = 1;
        label->Font.SetFaceName(QStringLiteral("黑体"));
        root->Children.push_back(std::move(label));
        auto grid = design::Grid(QStringLiteral("G1"), 1);
        grid->Str2 = QStringLiteral("select * from T");
        grid->Str4 = QStringLiteral("ID;Name");
        // Cleared on purpose, so that BeforeDelTip must come out empty.
        grid->Str20.clear();
        grid->Str31 = QStringLiteral("查看-9");
        grid->Str35 = QStringLiteral("select count(*) as Count from T");
        grid->Int5 = 20;
        grid->Int11 = 1;
        grid->Ext4 = 0;
        grid->Ext7 = 1;
        root->Children.push_back(std::move(grid));
        QVERIFY(db->storeDesign(7, *root));
        CMyLog dialog;
        PanelEngine &p = dialog.Panel();
        p.ModelId = 7;
        // What the opener passes in has to be set before the window is generated, because the grid
        // takes it over while it is built: OpenNoAdd shows up in its RefusesAdd, OpenParams in its
        // PresetValues.
        p.OpenNoAdd = 1;
        p.OpenParams = QStringLiteral("<Contents/>");
        QVERIFY(dialog.GenerateWindow());
        QCOMPARE(p.WindowName, QStringLiteral("Win"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("标题"));
        QCOMPARE(p.WindowType, 5);
        QCOMPARE(p.DataSql, QStringLiteral("select 1"));
        QCOMPARE(p.DetailBinding, QStringLiteral("G1"));
        // The opener's 禁止增加 holds beside the window's own rights.
        QVERIFY(p.RefusesAdd());
        QCOMPARE(p.EnterOk, 1);
        auto *l = qobject_cast<CStaticCh *>(controlNamed(p, QStringLiteral("L1")));
        QVERIFY(l);
        QCOMPARE(l->text(), QStringLiteral("名称"));
        QCOMPARE(l->ControlRole, 1);
        // Masked to the horizontal part, since the alignment also carries vertical flags.
        QCOMPARE(l->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(l->m_Font.GetLogFont().FaceName(), QStringLiteral("黑体"));
        // The dialog was not shown, but isHidden is still false for a child nobody hid, so this
        // proves that the record hid it.
        QVERIFY(l->isHidden());
        // The real grid, with its settings from the record's slots.
        auto *g = qobject_cast<CGridCtrl *>(controlNamed(p, QStringLiteral("G1")));
        QVERIFY(g);
        QCOMPARE(g->OwnerWindowID, 7);
        QVERIFY(g->RefusesAdd());
        // Only adding was refused by the opener; the refusal must not spread to deleting.
        QVERIFY(!g->RefusesDelete());
        QCOMPARE(g->GridType, 1);
        QCOMPARE(g->PresetValues, QStringLiteral("<Contents/>"));
        QCOMPARE(g->Name, QStringLiteral("G1"));
        QCOMPARE(g->SQLText, QStringLiteral("select * from T"));
        QCOMPARE(g->DataKeyField, QStringLiteral("ID;Name"));
        QCOMPARE(g->BeforeDelTip, QString());
        QCOMPARE(g->DataLookDlgName, QStringLiteral("查看-9"));
        QCOMPARE(g->CountSQLText, QStringLiteral("select count(*) as Count from T"));
        QCOMPARE(g->PageRecordCount, 20);
        QCOMPARE(g->LevelRelationDealWith, 0);
        QCOMPARE(g->HasSqlCal, 1);
        QVERIFY(g->isHidden());
    }

    void reselectDoesNotReload()
    {
        auto a = design::Window(QStringLiteral("A"));
        a->Children.push_back(design::Label(QStringLiteral("LA")));
        auto b = design::Window(QStringLiteral("B"));
        b->Children.push_back(design::Label(QStringLiteral("LB")));
        QVERIFY(db->storeDesign(7, *a));
        QVERIFY(db->storeDesign(8, *b));
        CSheetFormView view;
        sheetRecord(view, 7);
        // A QPointer turns null when its widget is deleted, so it can tell a kept control from a
        // new one that happens to get the same address.
        QPointer<QWidget> first = controlNamed(view.Panel(), QStringLiteral("LA"));
        const int loads = log->queries().size();
        // The same window again only asks whether its design was saved since; its controls stay.
        sheetRecord(view, 7);
        QCOMPARE(log->queries().size(), loads + 1);
        QCOMPARE(controlNamed(view.Panel(), QStringLiteral("LA")), first.data());
        sheetRecord(view, 8);
        QCOMPARE(names(view.Panel().AllControls), QStringList{"LB"});
        sheetRecord(view, 7);
        QCOMPARE(names(view.Panel().AllControls), QStringList{"LA"});
        // One query for choosing 7 again, one for loading 8 and one for loading 7 anew make three.
        // Going back to 7 builds from the database, not from controls kept aside.
        QCOMPARE(log->queries().size(), loads + 3);
        // Replaced controls are only marked for later deletion. With no event loop running, that
        // deletion has to be carried out by hand before the pointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
    }
};

QTEST_MAIN(TestDesignLoading)
#include "tst_designloading.moc"
