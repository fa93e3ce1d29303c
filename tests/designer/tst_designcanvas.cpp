// The window designer's canvas on a real system database: loading a stored design as live
// controls, saving them back, and the window types a node opens with.
#include "controls/CCoolTabCtrl.h"
#include "controls/CStaticCh.h"
#include "controls/CEditCh.h"
#include "data/CADORecordset.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"
#include "designer/DesignerCommands.h"
#include "designer/PropertyDialogs.h"
#include "designer/WindowDesigners.h"
#include "designer/records/NodeDesignReader.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ControlKinds.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "shell/DesignFrame.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <QTest>

namespace {

// Every node edit the service runs, recorded before the service's own handler runs it.
struct NodeEdits {
    static QList<CSendData *> &requests()
    {
        static QList<CSendData *> list;
        return list;
    }
    // The log is static because the handler that fills it is a static function and has no
    // NodeEdits object to reach.
    static QStringList &contents()
    {
        static QStringList list;
        return list;
    }
    static RequestHandler &original()
    {
        static RequestHandler handler = nullptr;
        return handler;
    }
    // Stands in for the service's handler: it notes the request's contents and then passes the
    // same arguments on, so the edit still reaches the database and the reply is the real one.
    static void logged(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
    {
        contents().append(request.Contents);
        original()(service, request, reply, session);
    }
    // Takes over the handler for the object's lifetime and empties the log, so counts start at
    // zero. Keep just one alive at a time: a second would fetch logged as the original, and logged
    // would then call itself without end.
    explicit NodeEdits(CLocalDataService &service) : m_service(service)
    {
        original() = service.Handler(REQ_EDIT_MODEL_NODE);
        contents().clear();
        service.SetHandler(REQ_EDIT_MODEL_NODE, &logged);
    }
    // Puts the handler back even when a failed check returns early from the test. The service must
    // still exist at this point, which holds because the database is released in cleanup, after
    // the test function has returned.
    ~NodeEdits() { m_service.SetHandler(REQ_EDIT_MODEL_NODE, original()); }
    CLocalDataService &m_service;
};

// Keeps the list's order, so comparing the result checks the loading order as well as the names.
QStringList names(const QList<CtrlEntry> &list)
{
    QStringList out;
    for (const CtrlEntry &entry : list)
        out << entry.name;
    return out;
}

// Gives the first control of that name, or null when there is none; callers cast the result and
// verify the pointer before using it.
QWidget *named(const QList<CtrlEntry> &list, const QString &name)
{
    for (const CtrlEntry &entry : list)
        if (entry.name == name)
            return entry.control;
    return nullptr;
}

// Reads the stored design back as an object and serializes it again, so it can be compared with
// ObjectToBytes of a design built in memory. A failed query, a missing row and a row without a
// design all give an empty array.
QByteArray storedObject(DesignDatabase &db, int id)
{
    CADORecordset rs(&db.db());
    if (!rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=%1").arg(id))
        || rs.GetRecordCount() < 1)
        return QByteArray();
    auto object = rs.GetFieldObject(QStringLiteral("ShowObject"));
    return object ? ObjectToBytes(*object) : QByteArray();
}

// The saved properties of a live control, as its record would hold them.
QByteArray savedSlots(QWidget *control)
{
    // A fresh record takes the control's kind and its saved slots, and its bytes make two live
    // controls comparable in one step. Children are not gathered here, so a container would be
    // compared without its contents.
    CDlgFile1 r;
    r.Kind = GetControlKind(control);
    SaveDesignSlots(control, r);
    return ObjectToBytes(r);
}

} // namespace

// Most tests follow one round trip: build a design tree in memory, store it under a node id, load
// it into a canvas or a designer frame, act on it, save, and read the row back. The database and
// main window are rebuilt for each test, while the scripted prompt lives as long as the class, so
// the boxes it recorded have to be cleared in init.
class TestDesignCanvas : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session

    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    ScriptedPrompt prompt;

    // A design with one control of every stored kind, a group box holding two controls, a tab
    // strip of two pages (the second holding an edit) and a button with icon bytes. SaveFirst
    // records stand at the front, as a save leaves them.
    static std::unique_ptr<CDlgFile1> everyKindDesign()
    {
        auto root = design::Window(QStringLiteral("全部"), 700, 600, 2);
        // The root gets a statement and two further values too, so the byte comparison covers the
        // window's own slots and not just its children.
        root->Str3 = QStringLiteral("select * from T");
        root->Int7 = 1;
        root->Ext6 = 1;
        // Two lists split the records by SaveFirstOf while keeping the order of DesignKinds within
        // each. Joined again as first, then rest, they match the order a save writes; in any other
        // order the bytes could not compare equal.
        std::vector<std::unique_ptr<CDlgFile1>> first, rest;
        // The number of the kind becomes part of the name, so the control of kind 13 is called K13
        // and can be looked up by it later.
        for (int kind : DesignKinds()) {
            auto r = design::Filled(kind, QStringLiteral("K%1").arg(kind));
            // A button showing the program's icon keeps its stored icon bytes.
            if (kind == CK_BUTTON)
                r->Int7 = 2;
            if (kind == CK_GROUP) {
                r->Children.push_back(design::FilledEdit(QStringLiteral("G.E")));
                r->Children.push_back(design::FilledRadio(QStringLiteral("G.R")));
            }
            // The first page stays empty and the second holds an edit, so the load has to reach a
            // control on a page that is not the active one.
            if (kind == CK_TABCTRL) {
                r->Children.push_back(design::TabPage(QStringLiteral("第一页"), QStringLiteral("tip 1")));
                auto second = design::TabPage(QStringLiteral("第二页"));
                second->Children.push_back(design::FilledEdit(QStringLiteral("P2.E")));
                r->Children.push_back(std::move(second));
            }
            (SaveFirstOf(*r) ? first : rest).push_back(std::move(r));
        }
        for (auto &r : first)
            root->Children.push_back(std::move(r));
        for (auto &r : rest)
            root->Children.push_back(std::move(r));
        return root;
    }

private slots:
    void init()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        mainWindow = std::make_unique<MainWindowStandIn>();
        prompt.boxes.clear();
    }
    void cleanup()
    {
        // Released in the reverse order of their creation.
        mainWindow.reset();
        db.reset();
    }

    // Every kind loads as a live, shown control, depth first, and a save right after the load
    // stores the same bytes; a second save stores them again.
    void everyKindLoadsAndSavesBack()
    {
        const auto root = everyKindDesign();
        QVERIFY(db->storeDesign(7, *root));
        // Taken from the design in memory rather than from the row, so both saves below are
        // measured against what was built.
        const QByteArray stored = ObjectToBytes(*root);
        NodeEdits edits(db->gateway().DataService());

        CDlgView view;
        view.LoadDesign(0, 0, 7, 2);
        QVERIFY(view.DesignedWindow());
        // The window itself is the first entry. A group box comes before its children, but a tab
        // strip comes after the controls on its pages, and the pages get no entry: the group gives
        // its own name, G.E, G.R, while the strip gives P2.E, then K13.
        QStringList expected{root->Str1};
        for (const auto &r : root->Children) {
            if (r->Kind == CK_TABCTRL) {
                for (const auto &page : r->Children)
                    for (const auto &child : page->Children)
                        expected << child->Str1;
                expected << r->Str1;
                continue;
            }
            expected << r->Str1;
            for (const auto &child : r->Children)
                expected << child->Str1;
        }
        QCOMPARE(names(view.ControlList), expected);
        // The stored 700 by 600 is not the live size; DesignClientSize turns it into the size the
        // designed window should have.
        QCOMPARE(view.DesignedWindow()->size(), DesignClientSize(QSize(700, 600)));
        // Hidden controls are shown (those on the second page show when their page does).
        for (const CtrlEntry &entry : view.ControlList)
            QVERIFY2(!entry.control->isHidden(), qPrintable(entry.name));
        // Loading creates and fills many controls, and none of that may count as a change by the
        // user.
        QCOMPARE(view.Modified, 0);
        auto *strip = qobject_cast<CCoolTabCtrl *>(named(view.ControlList, QStringLiteral("K13")));
        QVERIFY(strip);
        QCOMPARE(strip->PageCount(), 2);
        QCOMPARE(strip->ActivePage, 0);

        view.OnSaveDesign();
        QCOMPARE(prompt.texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(storedObject(*db, 7), stored);
        // The second save catches state that the first one might have altered on the live
        // controls.
        view.OnSaveDesign();
        QCOMPARE(storedObject(*db, 7), stored);
        // Two saves, two edits: a save sends a single request.
        QCOMPARE(NodeEdits::contents().size(), 2);
    }

    // What a save drops or resets: the root's type follows the row, kinds that are never stored
    // vanish, and a grid's unstored texts come back empty.
    void saveResetsWhatIsNotStored()
    {
        // The root says type 5 while the row below is stored with type 2, so the expected design
        // further down has a root of type 2.
        auto root = design::Window(QStringLiteral("W"), 400, 300, 5);
        // Records of kinds 16 and 14 are skipped by the load already, as the two remaining names
        // show, so the save has no control to write them from.
        root->Children.push_back(design::Control(16, QStringLiteral("X16"), QRect(1, 1, 5, 5)));
        root->Children.push_back(design::Control(14, QStringLiteral("P"), QRect(1, 1, 5, 5)));
        auto grid = design::FilledGrid(QStringLiteral("G"));
        // This text is set on the stored grid but not on the grid in the expected design, so the
        // comparison fails if a save carries it over.
        grid->Str19 = QStringLiteral("kept nowhere");
        root->Children.push_back(std::move(grid));
        QVERIFY(db->storeDesign(8, *root, 2));

        CDlgView view;
        view.LoadDesign(0, 0, 8, 2);
        QCOMPARE(names(view.ControlList), (QStringList{QStringLiteral("W"), QStringLiteral("G")}));
        view.OnSaveDesign();

        auto expected = design::Window(QStringLiteral("W"), 400, 300, 2);
        expected->Children.push_back(design::FilledGrid(QStringLiteral("G")));
        QCOMPARE(storedObject(*db, 8), ObjectToBytes(*expected));
    }

    // The window a node opens as.
    void windowType_data()
    {
        QTest::addColumn<int>("storedType");
        QTest::addColumn<int>("parentType");
        QTest::addColumn<int>("rootType"); // -1: no design stored
        QTest::addColumn<bool>("window");
        QTest::addColumn<int>("expected");
        // Without a design of its own, a plain node takes its window type from its parent: under
        // type 2 it opens as 3, under a plain node as 2, and under type 4 as 0.
        QTest::newRow("plain under a window") << 0 << 2 << -1 << true << 3;
        QTest::newRow("plain under a plain node") << 0 << 0 << -1 << true << 2;
        QTest::newRow("folder under a folder") << 1 << 1 << -1 << true << 2;
        QTest::newRow("plain under a report") << 0 << 4 << -1 << true << 0;
        // The row's type wins over the design's: 2 in the row and 5 in the root open as 2.
        QTest::newRow("root type disagrees") << 2 << 0 << 5 << true << 2;
        QTest::newRow("collection window") << 3 << 2 << 3 << true << 3;
        // No window is created, so the expected type in this row is not looked at.
        QTest::newRow("report opens nothing") << 4 << 0 << 4 << false << 0;
        // The stored type 2 does not carry over when the design is absent; the window opens with
        // type 0.
        QTest::newRow("window without a design") << 2 << 0 << -1 << true << 0;
    }
    void windowType()
    {
        QFETCH(int, storedType);
        QFETCH(int, parentType);
        QFETCH(int, rootType);
        QFETCH(bool, window);
        QFETCH(int, expected);
        const auto root = design::Window(QStringLiteral("W"), 300, 200, rootType);
        // For a rootType of -1 a root is still built above, but null is passed here, so the node
        // is stored without a design.
        QVERIFY(db->storeNode(9, storedType, rootType >= 0 ? root.get() : nullptr));
        CDlgView view;
        // The last argument is 0 in all rows, whatever type was stored, so the differing results
        // have to come from the row, the parent type and the design.
        view.LoadDesign(1, parentType, 9, 0);
        QCOMPARE(view.DesignedWindow() != nullptr, window);
        if (window)
            QCOMPARE(view.DesignedWindow()->Panel().WindowType, expected);
    }

    // Damaged stored bytes give an empty window at the new window's size.
    void badBytesGiveAnEmptyWindow()
    {
        QVERIFY(db->storeNode(10, 2, nullptr));
        // The bytes are written straight into the column, because storing through the helpers
        // would produce a readable design.
        QVERIFY(db->execute(QStringLiteral("update model set ShowObject=X'0102030405' where ID=10")));
        CDlgView view;
        view.LoadDesign(0, 0, 10, 2);
        QVERIFY(view.DesignedWindow());
        // The one entry is the window itself; nothing was recovered from the bytes.
        QCOMPARE(view.ControlList.size(), 1);
    }

    // The save's document, in order; the row takes the type, show type and time.
    void saveDocument()
    {
        auto root = design::Window(QStringLiteral("W"), 300, 200, 3);
        // Int7 of the root is what the save sends as ShowType, so this 1 is expected both in the
        // document and in the row.
        root->Int7 = 1;
        QVERIFY(db->storeDesign(11, *root, 3));
        NodeEdits edits(db->gateway().DataService());
        CDlgView view;
        view.LoadDesign(0, 2, 11, 3);
        view.OnSaveDesign();
        QCOMPARE(NodeEdits::contents().size(), 1);
        const auto items = ReadKeyValueItems(NodeEdits::contents().first(), false);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0], qMakePair(QStringLiteral("NodeType"), QStringLiteral("3")));
        QCOMPARE(items[1], qMakePair(QStringLiteral("ShowType"), QStringLiteral("1")));
        QCOMPARE(items[2].first, QStringLiteral("ModifyTime"));
        // The time comes from the clock, so its format is checked and not its value.
        QVERIFY(QDateTime::fromString(items[2].second, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        // Nothing was changed after loading, so the design sent must equal the one built above,
        // here in Base64.
        QCOMPARE(items[3], qMakePair(QStringLiteral("SHOWOBJECT"), ObjectToBase64(*root)));
        CADORecordset rs(&db->db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select NodeType,ShowType from model where ID=11")));
        QCOMPARE(rs.GetFieldText(QStringLiteral("ShowType"), 2, 0), QStringLiteral("1"));
    }

    void saveWithoutAWindow()
    {
        // A node of type 4 opens no window, which leaves the save without an object: it reports
        // that and must stop before sending a request.
        QVERIFY(db->storeNode(12, 4, nullptr));
        NodeEdits edits(db->gateway().DataService());
        CDlgView view;
        view.LoadDesign(0, 0, 12, 4);
        view.OnSaveDesign();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("当前对话框不是一个对象")});
        QVERIFY(NodeEdits::contents().isEmpty());
    }

    // The summary other dialogs read: window name and statement, grids at any depth.
    void nodeDesignSummary()
    {
        auto root = design::Window(QStringLiteral("订单"), 500, 400, 2);
        root->Str3 = QStringLiteral("select * from Orders");
        // The second argument of Grid is the role read back below: 0 for G1, 1 for the two others.
        auto top = design::Grid(QStringLiteral("G1"), 0);
        top->Str2 = QStringLiteral("select * from A");
        auto group = design::GroupBox(QStringLiteral("B"));
        auto inner = design::GroupBox(QStringLiteral("B2"));
        auto deep = design::Grid(QStringLiteral("G2"), 1);
        deep->Str2 = QStringLiteral("select * from B");
        // Children are moved into their parents from the inside out; after the move the local
        // pointer is empty, so a record has to be finished before it is handed over.
        inner->Children.push_back(std::move(deep));
        group->Children.push_back(std::move(inner));
        root->Children.push_back(std::move(top));
        root->Children.push_back(std::move(group));
        auto strip = design::TabStrip(QStringLiteral("T"));
        auto page = design::TabPage(QStringLiteral("页"));
        auto onPage = design::Grid(QStringLiteral("G3"), 1);
        onPage->Str2 = QStringLiteral("select * from C");
        page->Children.push_back(std::move(onPage));
        strip->Children.push_back(std::move(page));
        root->Children.push_back(std::move(strip));
        QVERIFY(db->storeDesign(14, *root));
        QVERIFY(db->storeNode(15, 0, nullptr));

        const NodeDesign read = ReadNodeDesign(14);
        QVERIFY(read.loaded);
        QCOMPARE(read.name, QStringLiteral("订单"));
        QCOMPARE(read.sql, QStringLiteral("select * from Orders"));
        // The grids come in depth-first order: G1 directly on the window, G2 inside two nested
        // group boxes, then G3 on a tab page.
        QCOMPARE(read.grids.size(), 3);
        QCOMPARE(read.grids[2].name, QStringLiteral("G3"));
        QCOMPARE(read.grids[2].sql, QStringLiteral("select * from C"));
        QCOMPARE(read.grids[0].name, QStringLiteral("G1"));
        QCOMPARE(read.grids[0].sql, QStringLiteral("select * from A"));
        QCOMPARE(read.grids[0].role, 0);
        QCOMPARE(read.grids[1].name, QStringLiteral("G2"));
        QCOMPARE(read.grids[1].role, 1);
        // Node 15 exists but has no design, and node 99 does not exist; both are reported as not
        // loaded.
        QVERIFY(!ReadNodeDesign(15).loaded);
        QVERIFY(!ReadNodeDesign(99).loaded);
    }

    // 窗口设计 on a node whose designer is open raises that frame.
    void openingTwiceRaisesTheOpenDesigner()
    {
        QVERIFY(db->storeDesign(16, *design::Window(QStringLiteral("W"))));
        QVERIFY(db->storeNode(17, 0, nullptr));
        // QPointer turns null when the frame is destroyed, which is how the test can tell a
        // deleted frame from one that is merely closed.
        QPointer<CDlgFrame> first = OpenDesignerFrame({0, 0, 16, 2}, {});
        QVERIFY(first && first->View()->DesignedWindow());
        QCOMPARE(first->windowTitle(), QStringLiteral("数据窗口设计"));
        QCOMPARE(OpenDesignerFrame({0, 0, 16, 2}, {}), first.data());
        QPointer<CDlgFrame> other = OpenDesignerFrame({0, 0, 17, 0}, {});
        QVERIFY(other != first);
        first->close();
        other->close();
        // A closed frame is deleted through a posted event. No event loop runs here, so the
        // deletion has to be delivered by hand before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first && !other);
        // Opening the node again after its frame is gone must give a new frame, so the lookup of
        // open designers may not hold on to the old one.
        QPointer<CDlgFrame> again = OpenDesignerFrame({0, 0, 16, 2}, {});
        QVERIFY(again);
        again->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Closing asks only after a change; Yes saves first, No keeps the stored design.
    void closeAsksAfterAChange()
    {
        auto root = design::Window(QStringLiteral("W"), 300, 200, 2);
        root->Children.push_back(design::Label(QStringLiteral("L"), QRect(5, 5, 80, 20), QStringLiteral("旧")));
        QVERIFY(db->storeDesign(18, *root));
        // Read once, before the loop, as the yardstick for all rounds.
        const QByteArray stored = storedObject(*db, 18);
        // 0 stands for the round without a change. No has to come before Yes: the Yes round
        // rewrites the stored design, and a No round after it would no longer match the bytes read
        // above.
        for (int answer : {0, int(platform::IDNO), int(platform::IDYES)}) {
            prompt.boxes.clear();
            QPointer<CDlgFrame> frame = OpenDesignerFrame({0, 0, 18, 2}, {});
            auto *label = qobject_cast<CStaticCh *>(named(frame->View()->ControlList, QStringLiteral("L")));
            QVERIFY(label);
            if (answer) {
                label->m_strCaption = QStringLiteral("新");
                // Writing to the control's field directly bypasses the designer's commands, so the
                // flag that makes closing ask is set by hand.
                frame->View()->Modified = 1;
                // Queued before the close, since the question is asked and answered while close
                // runs.
                prompt.answers.enqueue(answer);
            }
            frame->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!frame);
            if (!answer) {
                QVERIFY(prompt.boxes.isEmpty());
                continue;
            }
            QCOMPARE(prompt.boxes.first().text, QStringLiteral("数据已更改,需要保存吗"));
            QCOMPARE(prompt.boxes.first().caption, QStringLiteral("警告"));
            // One line covers both answers: after No the design must equal the old bytes, after
            // Yes it must differ from them.
            QCOMPARE(storedObject(*db, 18) == stored, answer == platform::IDNO);
        }
    }

    // The two toolbars carry their commands in order, each with its tooltip and icon.
    void toolbars_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("tips"); // first, last
        QTest::newRow("palette") << "177" << PaletteButtons()
                                 << QStringList{"静态控件", "进度条控件"};
        QTest::newRow("action bar") << "190" << ActionBarButtons()
                                    << QStringList{"左对齐", "保存当前设置"};
    }
    void toolbars()
    {
        QFETCH(QString, bar);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, tips);
        CDlgFrame frame;
        auto *toolbar = frame.findChild<QToolBar *>(bar);
        QVERIFY(toolbar);
        QList<int> shown;
        for (QAction *action : toolbar->actions()) {
            // A separator is noted as 0, the same mark the button lists use, so the comparison
            // below checks the position of the separators too.
            shown << (action->isSeparator() ? 0 : action->data().toInt());
            if (!action->isSeparator()) {
                QCOMPARE(action->objectName(), QString::number(action->data().toInt()));
                QVERIFY2(!action->toolTip().isEmpty() && !action->icon().isNull(),
                         qPrintable(action->objectName()));
            }
        }
        QCOMPARE(shown, ids);
        // This works because neither list starts or ends with a separator; a 0 there would not
        // name a command.
        QCOMPARE(frame.CommandAction(ids.first())->toolTip(), tips.first());
        QCOMPARE(frame.CommandAction(ids.last())->toolTip(), tips.last());
        QCOMPARE(frame.CommandAction(32873)->toolTip(),
                 QStringLiteral("导入表格记录数控件组合,适用于是表格及图标表格"));
        QCOMPARE(frame.SaveAction(), frame.CommandAction(CDlgView::ID_SAVE_DESIGN));
    }

    // The red lines follow the main window's view: down at its width to 25 px below its height,
    // then left to the canvas's edge.
    void referenceLines()
    {
        CDlgView view;
        // Without a size source there is nothing to draw.
        QVERIFY(view.ReferenceLines().isEmpty());
        QSize size(640, 480);
        // The lambda holds a reference to size, so the later assignment is seen without setting
        // the callback again. With 640 by 480 the lines meet at y = 480 + 25 = 505; with 300 by
        // 200 they meet at 225.
        view.ReferenceSize = [&size] { return size; };
        QCOMPARE(view.ReferenceLines(),
                 (QList<QLine>{QLine(640, 0, 640, 505), QLine(640, 505, 0, 505)}));
        size = QSize(300, 200);
        QCOMPARE(view.ReferenceLines().last(), QLine(300, 225, 0, 225));
    }

    // A save that fails on close keeps the designer open with its changes.
    void failedSaveKeepsTheDesignerOpen()
    {
        QVERIFY(db->storeDesign(19, *design::Window(QStringLiteral("W"))));
        QPointer<CDlgFrame> frame = OpenDesignerFrame({0, 0, 19, 2}, {});
        frame->View()->Modified = 1;
        CLocalDataService &service = db->gateway().DataService();
        const RequestHandler original = service.Handler(REQ_EDIT_MODEL_NODE);
        // A reply with status 0 makes the save fail. The handler is swapped after the frame has
        // opened and put back right after the close, so just this one save is affected.
        service.SetHandler(REQ_EDIT_MODEL_NODE, [](CLocalDataService &, CSendData &, CGetData &reply,
                                                   const SessionContext &) { reply.Status = 0; });
        prompt.answers.enqueue(platform::IDYES);
        frame->close();
        service.SetHandler(REQ_EDIT_MODEL_NODE, original);
        // Delivers any pending deletion, so that finding the frame alive afterwards proves none
        // was scheduled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(prompt.texts().last(), QStringLiteral("保存新数据失败"));
        QCOMPARE(frame->View()->Modified, 1);
        // With the flag cleared the second close asks nothing and lets the frame go, so it does
        // not outlive the test.
        frame->View()->Modified = 0;
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame);
    }

    // 属性设置: nothing picked does nothing; a kind whose dialog is still to come says so; a
    // kind that never has one stays silent.
    void propertyCommand()
    {
        auto root = design::Window(QStringLiteral("W"), 300, 200, 2);
        root->Children.push_back(design::Label(QStringLiteral("L"), QRect(5, 5, 80, 20)));
        QVERIFY(db->storeDesign(20, *root));
        CDlgView view;
        view.LoadDesign(0, 0, 20, 2);
        view.OnCommand(ID_CONTROL_PROPERTIES);
        QVERIFY(prompt.boxes.isEmpty());
        // Selects the label by setting the field directly, in place of a click on the canvas.
        view.SelectedControl = named(view.ControlList, QStringLiteral("L"));
        view.OnCommand(ID_CONTROL_PROPERTIES);
        // The message is expected only as long as no dialog is registered for labels; once there
        // is one, this check is skipped.
        if (!PropertyDialogFor(CK_STATIC))
            QCOMPARE(prompt.texts(), QStringList{QStringLiteral("该控件的属性设置对话框尚未完成")});
        QVERIFY(KindHasPropertyDialog(CK_DIALOG));
        for (int kind : {14, 16, 17, 18, 19, 23})
            QVERIFY(!KindHasPropertyDialog(kind));
        // Neither the command without a selection nor the one on the label may mark the design as
        // changed.
        QCOMPARE(view.Modified, 0);
    }

    // Properties changed on the live objects and saved open the same in both panel hosts.
    void changedDesignOpensInBothHosts()
    {
        auto root = design::Window(QStringLiteral("W"), 500, 400, 2);
        root->Children.push_back(design::FilledLabel(QStringLiteral("L")));
        root->Children.push_back(design::FilledEdit(QStringLiteral("E")));
        QVERIFY(db->storeDesign(13, *root));
        CDlgView view;
        view.LoadDesign(0, 0, 13, 2);
        auto *label = qobject_cast<CStaticCh *>(named(view.ControlList, QStringLiteral("L")));
        auto *edit = qobject_cast<CEditCh *>(named(view.ControlList, QStringLiteral("E")));
        QVERIFY(label && edit);
        // The live controls are changed in memory only; the save below is what brings the new
        // values to the row that both hosts read.
        label->m_strCaption = QStringLiteral("新标题");
        label->m_Font.SetHeight(-20);
        edit->m_strDefault = QStringLiteral("新默认");
        edit->m_nRange = 2;
        view.OnSaveDesign();

        CMyLog popup;
        // The popup is told its node through the model id and builds on request, while the sheet
        // gets a record by message and builds when it handles it.
        popup.Panel().ModelId = 13;
        QVERIFY(popup.GenerateWindow());
        CSheetFormView sheet;
        SheetRecord record;
        record.moduleId = 13;
        record.moduleName = QStringLiteral("M13");
        // The record is a local variable passed by address, and the checks below need the sheet to
        // be filled once this call returns.
        SendMessage(&sheet, WM_REFRESHVIEW, 0, LPARAM(&record));
        for (const QList<CtrlEntry> *list : {&popup.Panel().AllControls, &sheet.Panel().AllControls}) {
            // Unlike the canvas's ControlList, which begins with the window, a panel's list holds
            // just the controls, so W is absent.
            QCOMPARE(names(*list), (QStringList{QStringLiteral("L"), QStringLiteral("E")}));
            for (const QString &name : {QStringLiteral("L"), QStringLiteral("E")})
                QCOMPARE(savedSlots(named(*list, name)), savedSlots(named(view.ControlList, name)));
        }
        // Checks the new caption as literal text as well, not just as equal to the canvas's copy.
        QCOMPARE(qobject_cast<CStaticCh *>(named(popup.Panel().AllControls, QStringLiteral("L")))->m_strCaption,
                 QStringLiteral("新标题"));
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated .moc has to be included
// after it for the slots to be found.
QTEST_MAIN(TestDesignCanvas)
#include "tst_designcanvas.moc"
