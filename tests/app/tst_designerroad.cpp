// The window designer on the client's own road: the program starts and logs in as the
// administrator, "窗口设计" from a node button's menu opens the designer on the node's stored
// window, a label's caption is changed on the canvas and saved, and a click on the node opens
// the window with the new caption. On a second node controls are placed from the palette with
// the mouse, lined up and saved, and the node's pop-up shows them where they were placed.
#include "app/ClientParts.h"
#include "controls/CStaticCh.h"
#include "data/DesignSaveRoad.h"
#include "data/CDbConnection.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"
#include "designer/LayoutCommands.h"
#include "foundation/ControlKinds.h"
#include "foundation/Session.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace {

// The folder preparation and the seeding both take this string, so the program that starts later
// reads the database the test has filled. The file name in it must stay equal to the "sys.dvi"
// passed to PrepareProgramFolder.
const QString kDesignerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Gives the first entry with this name, or null when there is none. Several callers use the result
// without a check, so a test first proves that the control exists, as the placing loop does with
// QVERIFY2.
QWidget *findControl(const QList<CtrlEntry> &list, const char *name)
{
    for (const CtrlEntry &entry : list)
        if (entry.name == QLatin1String(name))
            return entry.control;
    return nullptr;
}

// A window with a group box holding an edit and a tab strip of two pages.
std::unique_ptr<CDlgFile1> orderDesign()
{
    // The window is built from the inside out: a group or strip gets its children before it is
    // moved into root, because the local pointer is null after the move. Four of these controls
    // have names the tests meet again: G, GE, T and PL.
    auto root = design::Window(QStringLiteral("订单录入"), 600, 450);
    root->Int7 = 1;
    auto group = design::GroupBox(QStringLiteral("G"));
    group->Left = 10;
    group->Top = 10;
    group->Width = 200;
    group->Height = 120;
    group->Children.push_back(design::Control(CK_EDIT, QStringLiteral("GE"), QRect(20, 40, 120, 22)));
    root->Children.push_back(std::move(group));
    auto strip = design::TabStrip(QStringLiteral("T"));
    strip->Left = 230;
    strip->Top = 10;
    strip->Width = 340;
    strip->Height = 200;
    strip->Children.push_back(design::TabPage(QStringLiteral("基本信息")));
    strip->Children.push_back(design::TabPage(QStringLiteral("明细")));
    // front() is the first page, so PL lies on 基本信息 and 明细 stays empty. This has to follow the two
    // pages being pushed and precede the strip being moved away.
    strip->Children.front()->Children.push_back(
        design::Label(QStringLiteral("PL"), QRect(10, 10, 100, 20), QStringLiteral("页上标签")));
    root->Children.push_back(std::move(strip));
    return root;
}

} // namespace

// All tests share one running program, one database and one scripted prompt, and Qt Test runs the
// slots in the order they are declared. The first test waits for the node buttons and opens folder
// node 1; the later ones find their nodes on that opened folder and do not click it themselves.
// Each test designs a different node, 2, 3, 5 and 4 in turn, so the design one of them saves does
// not disturb the next.
class TestDesignerRoad : public QObject {
    Q_OBJECT
    TempHome home;
    // Members are built in this order and destroyed in reverse, so home exists before app and is
    // still there while app is being destroyed.
    CClientApp app;
    // Stays null until the start in initTestCase has succeeded, which is why cleanupTestCase tests
    // it.
    CMainFrame *frame = nullptr;
    // Filled by StartAsAdministrator. It holds queues of answers for menus, message boxes and
    // dialogs, and keeps the menus and texts that were shown, so an answer has to be queued before
    // the click or action that asks for it.
    std::unique_ptr<ScriptedPrompt> prompt;

    CLumoView *navigation() const
    {
        return clientroad::NavigationView(frame);
    }

private slots:
    void initTestCase()
    {
        // The order of the set-up matters: first the program folder, then the rows and designs,
        // and last the start, so that the program finds its nodes and rights when it logs in.
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kDesignerDb));
        auto root = design::Window(QStringLiteral("库存查询"), 400, 300);
        // Int7 of each seeded window equals the ShowType of its model row: 1 for nodes 2, 3 and 5,
        // which the tests see as pop-ups, and 0 for node 4, which opens as a tab.
        root->Int7 = 1;
        root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(20, 40, 160, 24),
                                               QStringLiteral("旧标题")));
        auto list = design::Window(QStringLiteral("订单列表"), 500, 400);
        list->Int7 = 0;
        auto shared = design::Window(QStringLiteral("客户资料"), 400, 300);
        shared->Int7 = 1;
        shared->Children.push_back(design::Label(QStringLiteral("L1"), QRect(20, 40, 160, 24), QStringLiteral("甲")));
        shared->Children.push_back(design::Label(QStringLiteral("L2"), QRect(20, 80, 160, 24), QStringLiteral("乙")));
        // An empty result means success; otherwise the text says what failed and is printed by the
        // check below. The key of each design is the ID of its model row, and the windows are
        // moved in, so root, list and shared are null afterwards.
        const QString seeded = clientroad::SeedDatabase(kDesignerDb, {
            .statements = {
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'仓库',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'库存查询',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'订单录入',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'订单列表',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(5,1,'客户资料',2,1)",
            },
            .granted = {1, 2, 3, 4, 5},
            .designs = {{2, std::move(root)}, {3, orderDesign()}, {4, std::move(list)}, {5, std::move(shared)}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        // The login has to grant the right to design, since the tests reach the designer through
        // 窗口设计 in the node's menu.
        QCOMPARE(g_nMayDesign, 1);
    }

    void captionChangedInTheDesignerShowsInTheWindow()
    {
        CLumoView *view = navigation();
        QVERIFY(view);
        // The buttons may appear some time after the start, so the count is polled for up to 30
        // seconds. Six is one more than the five seeded rows.
        QTRY_COMPARE_WITH_TIMEOUT(view->NodeButtons.size(), 6, 30000);
        // Nodes 2 to 5 have node 1 as their parent, and this click opens it. The visibility checks
        // on those nodes here and in the later tests build on it.
        QTest::mouseClick(view->FindNodeButton(1), Qt::LeftButton);
        CStaticBtn *node = view->FindNodeButton(2);
        QVERIFY(node && node->isVisible());

        // The menu is answered while the right click is still being handled, so the choice is
        // queued first. By the next line the menu has come and gone and its entries can be
        // compared.
        prompt->menuChoices.enqueue(QStringLiteral("窗口设计"));
        QTest::mouseClick(node, Qt::RightButton);
        QCOMPARE(prompt->menus.last(),
                 (QStringList{QStringLiteral("信息树管理"), QString(), QStringLiteral("窗口设计"),
                              QStringLiteral("报表设计"), QString()}));
        CDlgFrame *designer = clientroad::ShownDesigner();
        QVERIFY(designer);
        QCOMPARE(designer->windowTitle(), QStringLiteral("数据窗口设计"));
        CDlgView *canvas = designer->View();
        QVERIFY(canvas->DesignedWindow());
        CStaticCh *label = nullptr;
        for (const CtrlEntry &entry : canvas->ControlList)
            if (entry.name == QStringLiteral("L1"))
                label = qobject_cast<CStaticCh *>(entry.control.data());
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("旧标题"));

        // The label is changed directly and not through a designer command, so the caption field
        // and the visible text are both set to keep them equal, and Modified is raised by hand.
        // The later comparison with 0 then shows that the save has cleared it.
        label->m_strCaption = QStringLiteral("新标题");
        label->setText(label->m_strCaption);
        canvas->Modified = 1;
        // A picture is taken just when the variable names a folder. The window leaves any
        // maximised state before it is resized, and the short wait lets the event loop lay it out
        // and paint it before the grab.
        const QString picture = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
        if (!picture.isEmpty()) {
            designer->showNormal();
            designer->resize(640, 420);
            QTest::qWait(50);
            QVERIFY(designer->grab().save(picture + QStringLiteral("/window-designer.png")));
        }
        designer->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(canvas->Modified, 0);
        QCOMPARE(node->NodeType, 2);
        designer->close();
        // Deferred deletions would otherwise wait for an event loop to come round. Running them
        // here clears away the closed designer before the next step, so designer, canvas and label
        // must not be used below this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QString shown;
        // The handler runs inside the click on the node, while the pop-up is open, and its result
        // ends the dialog so that the click can return. If another kind of dialog comes up, shown
        // stays empty and the comparison fails.
        prompt->dialogs.enqueue([&shown](QObject *dialog) {
            if (auto *window = qobject_cast<CMyLog *>(dialog))
                shown = clientroad::LabelText(window->Panel(), QStringLiteral("L1"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(node, Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("新标题"));
    }

    // Palette tools placed with the mouse, three of them lined up with Ctrl picks and 左对齐,
    // saved: the node's pop-up shows every control at its place on the canvas.
    void placedControlsOpenWhereTheyWerePlaced()
    {
        CLumoView *view = navigation();
        CStaticBtn *node = view->FindNodeButton(3);
        QVERIFY(node && node->isVisible());
        prompt->menuChoices.enqueue(QStringLiteral("窗口设计"));
        QTest::mouseClick(node, Qt::RightButton);
        CDlgFrame *designer = clientroad::ShownDesigner();
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        QVERIFY(canvas->DesignedWindow());
        // The positions below are taken from the laid-out canvas, so the window has to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(designer));
        // CanvasRect gives a control's rectangle in the coordinates of the overlay, which receives
        // the mouse. With the window's corner added, a tool's point such as (20, 160) counts from
        // the designed window itself.
        const QPoint client = canvas->CanvasRect(canvas->DesignedWindow()).topLeft();
        struct Tool {
            int command;
            QPoint at;
            const char *name;
        };
        // The points keep clear of the stored controls: the group ends at y 130 and the strip at y
        // 210, so presses at y 160, 200 and 240 on the left and at (230, 230) fall on the bare
        // window. The names are those the designer gives to the first control of a kind, numbered
        // from 0.
        const Tool tools[] = {{32786, {20, 160}, "Static0"},
                              {32787, {40, 200}, "Edit0"},
                              {32795, {60, 240}, "Button0"},
                              {32792, {230, 230}, "Grid0"}};
        for (const Tool &tool : tools) {
            // Triggering the action arms the tool and the press places one control, so the pair is
            // repeated for each tool. The check stops the test here if a press placed nothing,
            // before later lines use the control.
            designer->CommandAction(tool.command)->trigger();
            QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, client + tool.at);
            QVERIFY2(findControl(canvas->ControlList, tool.name), tool.name);
        }
        // Ctrl adds to the selection where a plain click would start a new one. The order counts,
        // because Button0 is picked last and the alignment below takes its edge.
        for (const char *name : {"Static0", "Edit0", "Button0"})
            QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, Qt::ControlModifier,
                              canvas->CanvasRect(findControl(canvas->ControlList, name)).center());
        QCOMPARE(canvas->SelectionList.size(), 3);
        const QString picture = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
        if (!picture.isEmpty()) {
            designer->showNormal();
            designer->resize(900, 640);
            QTest::qWait(50);
            QVERIFY(designer->grab().save(picture + QStringLiteral("/designer.png")));
        }
        designer->CommandAction(ID_ALIGN_LEFT)->trigger();
        // Static0 was placed at x 20, Edit0 at 40 and Button0 at 60. All three end at 60, so the
        // control picked last is the one the others line up with.
        for (const char *name : {"Static0", "Edit0", "Button0"})
            QCOMPARE(findControl(canvas->ControlList, name)->x(), 60);

        // The positions are copied before the save and the close, since the controls go with the
        // designer. The designed window is itself in the list and is left out, as it is not a
        // placed control.
        QMap<QString, QRect> placed;
        for (const CtrlEntry &entry : canvas->ControlList)
            if (entry.control != canvas->DesignedWindow())
                placed[entry.name] = entry.control->geometry();
        // Four stored controls, G, GE, T and PL, plus four from the palette. The two tab pages add
        // nothing to the count, and two controls of the same name would share a key and make it
        // too small.
        QCOMPARE(placed.size(), 8);
        designer->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QMap<QString, QRect> shown;
        prompt->dialogs.enqueue([&shown](QObject *dialog) {
            if (auto *window = qobject_cast<CMyLog *>(dialog))
                for (const CtrlEntry &entry : window->Panel().AllControls)
                    shown[entry.name] = entry.control->geometry();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(node, Qt::LeftButton);
        // Comparing whole maps catches a missing control, an extra one and a moved one alike.
        // geometry() is relative to the parent widget, so a control that landed in another parent
        // at a different offset shows up too.
        QCOMPARE(shown, placed);
    }

    // Two designers open the same window from the same stored design and the second one saves
    // first: the other's save is not stored over it in silence. He is asked, and 取消 stores
    // nothing and keeps his canvas, 否 opens the stored design again, 是 saves over it knowingly.
    void secondDesignerIsToldOfTheFirstSave()
    {
        CStaticBtn *node = navigation()->FindNodeButton(5);
        QVERIFY(node && node->isVisible());
        CDlgFrame *first = clientroad::OpenWindowDesigner(frame, *prompt, 5);
        QVERIFY(first);
        // The second designer is made directly and belongs to the test, not to the node's menu. It
        // loads node 5 before anyone has saved, so both canvases start from the same stored
        // design, which the conflict needs.
        auto second = std::make_unique<CDlgFrame>();
        second->show();
        second->View()->LoadDesign(1, 0, 5, 2);
        QVERIFY(second->View()->DesignedWindow());
        // The label is looked up by name on each call because loading the design again rebuilds
        // the canvas, and a pointer kept from before would be stale. The result is null if the
        // name is missing or is not a label.
        const auto caption = [](CDlgFrame *designer, const char *name) -> CStaticCh * {
            return qobject_cast<CStaticCh *>(findControl(designer->View()->ControlList, name));
        };
        const auto retitle = [&caption](CDlgFrame *designer, const char *name, const QString &text) {
            CStaticCh *label = caption(designer, name);
            label->m_strCaption = text;
            label->setText(text);
            designer->View()->Modified = 1;
        };
        // What a user sees when he opens the window: the captions of L1 and L2.
        const auto shown = [this, node] {
            QStringList texts;
            prompt->dialogs.enqueue([&texts](QObject *dialog) {
                if (auto *window = qobject_cast<CMyLog *>(dialog))
                    texts << clientroad::LabelText(window->Panel(), QStringLiteral("L1"))
                          << clientroad::LabelText(window->Panel(), QStringLiteral("L2"));
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(node, Qt::LeftButton);
            return texts;
        };

        // The two designers change different labels, L2 here and L1 in the first, so the captions
        // alone tell whose save is in the database.
        retitle(second.get(), "L2", QStringLiteral("乙改"));
        second->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));

        retitle(first, "L1", QStringLiteral("甲改"));
        // With 取消 the first designer keeps 甲改 and stays modified, while the database still holds 甲
        // and the other's 乙改.
        prompt->answers.enqueue(platform::IDCANCEL);
        first->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), DesignChangedQuestion());
        QVERIFY(clientroad::SaveWindowWithBox(first, prompt->boxes.last().caption, prompt->texts().last(),
                                              QStringLiteral("design-saved-by-another.png"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        QCOMPARE(first->View()->Modified, 1);
        QCOMPARE(caption(first, "L1")->text(), QStringLiteral("甲改"));
        QCOMPARE(shown(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙改")}));

        // With 否 the stored design replaces the canvas: L1 falls back to 甲, L2 becomes 乙改 and
        // Modified drops to 0. The canvas now stands on the latest save, so the next one goes
        // through with no answer queued.
        prompt->answers.enqueue(platform::IDNO);
        first->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), DesignChangedQuestion());
        QCOMPARE(first->View()->Modified, 0);
        QCOMPARE(caption(first, "L1")->text(), QStringLiteral("甲"));
        QCOMPARE(caption(first, "L2")->text(), QStringLiteral("乙改"));
        retitle(first, "L1", QStringLiteral("甲改"));
        first->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(shown(), (QStringList{QStringLiteral("甲改"), QStringLiteral("乙改")}));

        // The second designer's canvas still stands on his own save.
        retitle(second.get(), "L2", QStringLiteral("乙再改"));
        // 是 stores the whole canvas and merges nothing. The second canvas still has 甲 for L1, so
        // the first designer's 甲改 is lost and the window shows 甲 and 乙再改. The question and the
        // success text come from one save, hence the look at the last two texts.
        prompt->answers.enqueue(platform::IDYES);
        second->SaveAction()->trigger();
        QCOMPARE(prompt->texts().at(prompt->texts().size() - 2), DesignChangedQuestion());
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(shown(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙再改")}));

        first->close();
        // The first designer closes itself, but the second is owned here and is destroyed by
        // reset(). Clearing Modified leaves it no unsaved change at that point.
        second->View()->Modified = 0;
        second.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Placed on a node that opens as a tab from the user's menu: the tab shows each control at
    // its place scaled to the tab's client area.
    void placedControlsOpenScaledInTheTab()
    {
        CLumoView *view = navigation();
        CStaticBtn *node = view->FindNodeButton(4);
        QVERIFY(node && node->isVisible());
        prompt->menuChoices.enqueue(QStringLiteral("窗口设计"));
        QTest::mouseClick(node, Qt::RightButton);
        CDlgFrame *designer = clientroad::ShownDesigner();
        QVERIFY(designer && designer->View()->DesignedWindow());
        QVERIFY(QTest::qWaitForWindowExposed(designer));
        CDlgView *canvas = designer->View();
        const QPoint client = canvas->CanvasRect(canvas->DesignedWindow()).topLeft();
        // The commands are those of the table above: 32786 gives Static0, 32787 Edit0 and 32792
        // Grid0. The stored window has no controls of its own, so these three are all there is.
        for (const auto &[command, at] : {std::pair{32786, QPoint(30, 50)}, std::pair{32787, QPoint(120, 50)},
                                          std::pair{32792, QPoint(30, 100)}}) {
            designer->CommandAction(command)->trigger();
            QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, client + at);
        }
        QMap<QString, QRect> placed;
        for (const CtrlEntry &entry : canvas->ControlList)
            if (entry.control != canvas->DesignedWindow())
                placed[entry.name] = entry.control->geometry();
        // QMap sorts its keys, so the names come in alphabetical order and not in the order of
        // placing.
        QCOMPARE(placed.keys(), (QStringList{"Edit0", "Grid0", "Static0"}));
        designer->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The module tree opens nodes as pop-ups; the user's menu opens this one as a tab.
        frame->OnCommand(4);
        // Gives null until the current sheet is a form view that holds all three controls. The tab
        // may be created before it is filled, so waiting for the sheet alone could compare too
        // early.
        auto shownSheet = [this]() -> CSheetFormView * {
            auto *sheet = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
            return sheet && sheet->Panel().AllControls.size() == 3 ? sheet : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet(), 30000);
        CSheetFormView *sheet = shownSheet();
        // 500 by 400 is the size the window was designed with. The factors depend on the tab's
        // client area at run time, so they are asked of the sheet instead of being written down
        // here.
        const DesignScale scale = sheet->PlaceDesign(500, 400);
        for (const CtrlEntry &entry : sheet->Panel().AllControls) {
            const QRect r = placed.value(entry.name);
            // The offset is added before the factor is applied, and each of the four numbers is
            // cut to an integer by itself. With dx 0 and fx 1.5, for example, x 30 becomes 45 and
            // a width of 101 becomes 151, not 152.
            const QRect expected(int((r.x() + scale.dx) * scale.fx), int((r.y() + scale.dy) * scale.fy),
                                 int(r.width() * scale.fx), int(r.height() * scale.fy));
            QCOMPARE(entry.control->geometry(), expected);
        }
    }

    void cleanupTestCase()
    {
        if (frame)
            frame->close();
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its generated moc code has to be included
// below, after the class.
QTEST_MAIN(TestDesignerRoad)
#include "tst_designerroad.moc"
