// The navigation panels on the running client: the administrator opens the panel list from the
// toolbar, designs a panel with a page button, a text and a picture that opens a window, names
// and saves it; the department's panel then shows in the navigation view through 视图转换, its
// picture opens the window, and 视图背景设置 shows a new background at once.
#include "controls/COwnerButton.h"
#include "controls/CStaticCh.h"
#include "data/CADORecordset.h"
#include "admin/CPowerManage.h"
#include "controls/CTreeCtr.h"
#include "navigation/CLumoView.h"
#include "navigation/NavigatePanelStore.h"
#include "navigation/CNavigateSet.h"
#include "navigation/CTransFrm.h"
#include "navigation/CTransView.h"
#include "navigation/CTransparentStatic.h"
#include "navigation/NavItemKind.h"
#include "panel/CMyLog.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

namespace {

// The folder preparation and the direct connection in initTestCase both use this string, so the
// rows seeded there go into the database that was prepared for the client.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Returns a PNG of a filled circle on a transparent square. The circle is inset 4 pixels on every
// side, so size 72 gives a 64 pixel circle, and a size of 8 or less leaves nothing to draw.
QByteArray pngBytes(const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A QImage created by size holds uninitialised pixels, so the corners outside the circle would
    // be random without this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(4, 4, size - 8, size - 8));
    // Painting ends here because the painter would otherwise stay active on the image until the
    // function returns, past the save below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers the next modal dialog by pressing "确定" after setting it up.
void queueOk(ScriptedPrompt &prompt, std::function<void(QObject *)> setUp)
{
    // The handler runs when the dialog opens, not now, so queueOk has to come before the command
    // that opens the dialog. setUp is captured by value because the handler outlives this call.
    prompt.dialogs.enqueue([setUp](QObject *dialog) {
        setUp(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
        // The result is read after the click, so it is whatever the dialog's own button handling
        // left there. The static_cast requires that the object really is a QDialog.
        return static_cast<QDialog *>(dialog)->result();
    });
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one running client and one
// database. Later tests build on earlier ones: designAndSaveAPanel stores 仓库面板,
// designerWorksWhileTheListIsOpen expects it in the list beside P1, and
// departmentPanelInTheNavigationView draws it. A test moved or run alone loses that state. Within
// a test the pattern is to queue dialog handlers, file names and answers on the prompt, press a
// command, then check what the handler captured and which boxes appeared.
class TestNavigationRoad : public QObject {
    Q_OBJECT
    TempHome home;
    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the client application and outlasts it.
    CClientApp app;
    CMainFrame *frame = nullptr;
    // Handed to StartAsAdministrator and used by the tests from then on, both to queue replies and
    // to read the message boxes shown.
    std::unique_ptr<ScriptedPrompt> prompt;
    // Module ids recorded by the popup runner set in initTestCase. The list is not cleared between
    // tests, so the comparison with {17} also shows that no other popup opened before it.
    QList<int> opened;

    CLumoView *navigation() const
    {
        return clientroad::NavigationView(frame);
    }

    void pressToolbarButton(int command)
    {
        // QFAIL marks the test as failed and returns from this helper only; the calling test goes
        // on with its next line.
        if (!clientroad::PressToolbarButton(frame, command))
            QFAIL("no such toolbar button");
    }

    // A click on the designer's canvas at a point of the panel window.
    static void clickCanvas(CTransView *view, const QPoint &at)
    {
        // The click goes straight to the canvas widget, with no window deciding who receives it.
        // designerWorksWhileTheListIsOpen clicks the QWindow instead, because there the delivery
        // itself is under test.
        QTest::mouseClick(view->Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    // Seeds the database first and starts the client afterwards, so modules, rights and the
    // department's panel name are in place at the first login. The name 仓库面板 is given to the
    // department before such a panel exists; designAndSaveAPanel creates it.
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        {
            // The inner block ends this connection's life before the client is started.
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            // The node name contains a hyphen itself, so the designer's entry for it, 客户-档案-17,
            // has two. The picture's click is expected to open module 17 all the same.
            QVERIFY(db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                              "values(17,0,'客户-档案',2,1)")));
            QVERIFY(clientroad::StoreDesign(db, 17, *design::Window(QStringLiteral("客户-档案"), 400, 300)));
            QVERIFY(clientroad::GrantAdministrators(db, 17));
            // A window the menu opens as a tab, whose grid's query fails.
            QVERIFY(db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                              "values(18,0,'出错的表格',2,0)")));
            auto failing = design::Window(QStringLiteral("出错的表格"), 400, 300);
            auto grid = design::Grid(QStringLiteral("Grid1"));
            grid->Str2 = QStringLiteral("select * from NoSuchTable");
            // Moving the grid leaves the local pointer empty, so its query has to be set before
            // this line.
            failing->Children.push_back(std::move(grid));
            QVERIFY(clientroad::StoreDesign(db, 18, *failing));
            QVERIFY(clientroad::GrantAdministrators(db, 18));
            // The administrators' department shows the panel designed below.
            QVERIFY(db.Execute(QStringLiteral("update UserOption set NavigateName='仓库面板' where GroupLevel='00'")));
        }
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        // Replaces the opening of popup windows with a note of the module id, so a click on the
        // panel's picture can be checked without a window to close.
        CMainFrame::SetPopupRunner([this](QObject *, const SheetRecord &m) { opened << m.moduleId; });
    }

    void cleanupTestCase()
    {
        // The runner captured this test object, so it is taken out before the object is destroyed.
        CMainFrame::SetPopupRunner(nullptr);
    }

    // 面板设计 → 增加: a panel designed on the canvas and saved under a new name.
    void designAndSaveAPanel()
    {
        const QString pictureFile = home.file(QStringLiteral("goods.png"));
        {
            // The block closes the file, and so flushes it, before the designer reads the picture.
            QFile file(pictureFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pngBytes(QColor(0x1E, 0x88, 0xE5), 72));
        }
        // A QPointer becomes null when its window is destroyed, which is what the wait at the end
        // of the test looks for.
        QPointer<CTransFrm> designer;
        QString listClass;
        // Boxes from earlier steps are dropped, so the later comparison of texts covers this test
        // alone.
        prompt->boxes.clear();
        // Capturing locals by reference works because the toolbar press further down runs the
        // handler before it returns.
        prompt->dialogs.enqueue([&](QObject *object) {
            // Taken before the cast, so if another dialog opens, the comparison after the press
            // reports its class name.
            listClass = QString::fromLatin1(object->metaObject()->className());
            auto *list = qobject_cast<CNavigateSet *>(object);
            if (!list)
                return 0;
            list->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<CTransFrm *>(w); f && f->isVisible())
                    designer = f;
            // The list's own event loop is not started here: the handler presses its add button
            // and returns 0, and the designer stays open as a window of its own.
            return 0;
        });
        pressToolbarButton(CMainFrame::ID_PANEL_DESIGN);
        QCOMPARE(listClass, QStringLiteral("CNavigateSet"));
        QVERIFY(designer);
        QVERIFY(QTest::qWaitForWindowExposed(designer));
        QVERIFY(designer->isMaximized() || designer->windowState() & Qt::WindowMaximized);
        QCOMPARE(designer->windowTitle(), QStringLiteral("面板窗口设计"));
        CTransView *view = designer->View();

        // Two page buttons, a title on every page and a picture on page 1. A new text item lies
        // on page 0, so it is given its page right after it is placed.
        QVERIFY(designer->TriggerCommand(CTransView::ID_BUTTON_TOOL));
        // Items are placed first and picked later by a click slightly further in: placed at 20,20
        // and picked at 30,30, or placed at 200,80 and picked at 210,90. A changed position needs
        // both points changed.
        clickCanvas(view, QPoint(20, 20));
        QVERIFY(designer->TriggerCommand(CTransView::ID_BUTTON_TOOL));
        clickCanvas(view, QPoint(20, 70));
        QVERIFY(designer->TriggerCommand(CTransView::ID_TEXT_TOOL));
        clickCanvas(view, QPoint(200, 20));
        // Items keep the order in which they were placed: the page buttons are 0 and 1, this text
        // is 2 and the picture is 3.
        view->Items[2]->resize(220, 30);
        clickCanvas(view, QPoint(210, 25));
        // Entry 0 of the page box means every page, read back below as page -1. Entry 1, chosen
        // for the picture later, is read back as page 1.
        queueOk(*prompt, [](QObject *d) {
            d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("欢迎使用仓库系统"));
            d->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
        });
        designer->TriggerCommand(CTransView::ID_PROPERTIES);
        QCOMPARE(NavItemPage(view->Items[2]), -1);

        clickCanvas(view, QPoint(30, 30));
        queueOk(*prompt, [](QObject *d) {
            d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("客户"));
        });
        designer->TriggerCommand(CTransView::ID_PROPERTIES);
        QCOMPARE(qobject_cast<QPushButton *>(view->Items[0])->text(), QStringLiteral("客户"));
        clickCanvas(view, QPoint(30, 80));
        queueOk(*prompt, [](QObject *d) {
            d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("库存"));
        });
        designer->TriggerCommand(CTransView::ID_PROPERTIES);
        clickCanvas(view, QPoint(30, 30));

        QVERIFY(designer->TriggerCommand(CTransView::ID_PICTURE_TOOL));
        clickCanvas(view, QPoint(200, 80));
        QCOMPARE(view->Items.size(), 4);
        clickCanvas(view, QPoint(210, 90));
        // Pressing button 1003 inside the properties dialog asks for a file, so the name has to be
        // waiting before the command runs.
        prompt->fileNames.enqueue(pictureFile);
        queueOk(*prompt, [](QObject *d) {
            d->findChild<QPushButton *>(QStringLiteral("1003"))->click();
            d->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(1);
            auto *nodes = d->findChild<QComboBox *>(QStringLiteral("1004"));
            // If the module is not offered, findText gives -1 and the box is left without a
            // selection; the check of TargetNode then fails.
            nodes->setCurrentIndex(nodes->findText(QStringLiteral("客户-档案-17")));
        });
        designer->TriggerCommand(CTransView::ID_PROPERTIES);
        auto *item = qobject_cast<CTransparentStatic *>(view->Items[3]);
        QCOMPARE(item->TargetNode, QStringLiteral("客户-档案-17"));
        QCOMPARE(item->Page, 1);
        QVERIFY(item->Player.IsLoaded());
        clientroad::SaveScreenshot(designer, QStringLiteral("panel-designer.png"));

        // Saving a new panel asks for its name. It must match the NavigateName set in
        // initTestCase, or the department would have no panel to show.
        queueOk(*prompt, [](QObject *d) {
            d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("仓库面板"));
        });
        designer->TriggerCommand(CTransView::ID_SAVE);
        QCOMPARE(prompt->texts(), QStringList({"保存成功!"}));
        designer->close();
        // Closing does not destroy the window at once, so the test lets events run until the
        // pointer is null.
        QTRY_VERIFY_WITH_TIMEOUT(!designer, 30000);
    }

    // The designer opened from 用户面板列表 takes the user's clicks while the list stays open
    // (clicks reach its window as the window system delivers them), and the panel saved there
    // shows in the list at once.
    void designerWorksWhileTheListIsOpen()
    {
        QPointer<CTransFrm> designer;
        QStringList listedAfterSave;
        // Stays -1 if the timer's steps never reach the count, which tells that case apart from 0,
        // where the clicks placed nothing.
        int placed = -1;
        prompt->boxes.clear();
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *list = qobject_cast<CNavigateSet *>(object);
            if (!list)
                return 0;
            // The list runs as the program runs it; the user works while it is up.
            QTimer::singleShot(0, list, [&, list] {
                // This runs inside the list's own event loop, since the zero timer fires only once
                // exec() below is processing events. The list is therefore a live modal dialog
                // while the designer is being used.
                list->findChild<QPushButton *>(QStringLiteral("1001"))->click();
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *f = qobject_cast<CTransFrm *>(w); f && f->isVisible())
                        designer = f;
                if (designer && QTest::qWaitForWindowExposed(designer)) {
                    // Clicks on the QWindow take the route of real input, which Qt discards for a
                    // window blocked by a modal dialog. If the list blocked the designer, no item
                    // would be placed and the count would be 0 instead of 1.
                    QWindow *window = designer->windowHandle();
                    QToolBar *bar = designer->ItemBar();
                    QAction *textTool = nullptr;
                    // The toolbar's actions carry their command id as data, so the tool is found
                    // by id and not by its position or caption.
                    for (QAction *action : bar->actions())
                        if (action->data().toInt() == CTransView::ID_TEXT_TOOL)
                            textTool = action;
                    QWidget *toolButton = bar->widgetForAction(textTool);
                    QTest::mouseClick(window, Qt::LeftButton, {},
                                      toolButton->mapTo(designer, toolButton->rect().center()));
                    QWidget *canvas = designer->View()->Canvas();
                    QTest::mouseClick(window, Qt::LeftButton, {}, canvas->mapTo(designer, QPoint(40, 40)));
                    placed = int(designer->View()->Items.size());
                    queueOk(*prompt, [](QObject *d) {
                        d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("P1"));
                    });
                    designer->TriggerCommand(CTransView::ID_SAVE);
                    // Read straight after the save, while the list is still open, so P1 can appear
                    // only if the open list was refreshed.
                    for (int row = 0; row < list->List()->topLevelItemCount(); ++row)
                        listedAfterSave << list->List()->topLevelItem(row)->text(1);
                    if (const QString path = clientroad::ScreenshotPath(QStringLiteral("panel-designer-list.png"));
                        !path.isEmpty()) {
                        QImage picture = designer->grab().toImage();
                        QPainter painter(&picture);
                        // The list is drawn where it stands on the screen relative to the
                        // designer: with the list at 500,300 and the designer at 100,50 it lands
                        // at 400,250.
                        painter.drawPixmap(list->mapToGlobal(QPoint()) - designer->mapToGlobal(QPoint()),
                                           list->grab());
                        painter.end();
                        picture.save(path);
                    }
                }
                // Placed outside the condition so that the list also closes when no designer
                // appeared; otherwise exec() would not return and the test would hang.
                list->reject();
            });
            return list->exec();
        });
        pressToolbarButton(CMainFrame::ID_PANEL_DESIGN);
        QVERIFY(designer);
        QCOMPARE(placed, 1);
        QCOMPARE(prompt->texts(), QStringList({"保存成功!"}));
        QCOMPARE(listedAfterSave, QStringList({"仓库面板", "P1"}));
        // The designer stays open after the list has closed.
        QVERIFY(designer->isVisible());
        designer->close();
        QTRY_VERIFY_WITH_TIMEOUT(!designer, 30000);
    }

    // 视图转换 shows the department's panel on its start page; its picture opens the window.
    void departmentPanelInTheNavigationView()
    {
        CLumoView *view = navigation();
        // Mode 0 is the module tree and mode 1 the department's panel.
        QCOMPARE(view->ViewMode, 0);
        pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->ViewMode, 1);
        // Page 1 has two page buttons, the title that lies on every page, and the picture.
        QCOMPARE(view->PanelItems.size(), 4);
        QCOMPARE(view->CurrentPage, 1);
        CTransparentStatic *item = nullptr;
        for (QWidget *w : view->PanelItems)
            if (auto *p = qobject_cast<CTransparentStatic *>(w))
                item = p;
        QVERIFY(item && !item->isHidden());
        QTest::qWait(50);
        clientroad::SaveScreenshot(frame, QStringLiteral("navigation-panel.png"));
        QTest::mouseClick(item, Qt::LeftButton);
        QCOMPARE(opened, QList<int>{17});
        // The second page has no picture; back on the tree and on the panel it stays.
        for (QWidget *w : view->PanelItems)
            if (auto *b = qobject_cast<COwnerButton *>(w); b && b->m_nTag == 2)
                QTest::mouseClick(b, Qt::LeftButton);
        // Changing the page hides the picture in the existing set of items, and this may happen
        // after the click has returned, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(item->isHidden(), 30000);
        // To the tree and back again. The panel is then built for the remembered page 2, which has
        // the two buttons and the title but no picture: 3 items, not 4. The picture's pointer is
        // not used after this.
        pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
        pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->CurrentPage, 2);
        QCOMPARE(view->PanelItems.size(), 3);
    }

    // A panel holding nothing but one text, designed and saved, given to the department in
    // 权限管理: after the next login 视图转换 shows the text (a new text lies on page 0 and the panel
    // was saved before any page was chosen).
    void panelOfOneTextShowsIt()
    {
        QPointer<CTransFrm> designer;
        prompt->boxes.clear();
        prompt->dialogs.enqueue([&](QObject *object) {
            // Calls the add step directly, since designAndSaveAPanel already covers its button.
            if (auto *list = qobject_cast<CNavigateSet *>(object))
                designer = list->OnAdd();
            return 0;
        });
        pressToolbarButton(CMainFrame::ID_PANEL_DESIGN);
        QVERIFY(designer);
        QVERIFY(designer->TriggerCommand(CTransView::ID_TEXT_TOOL));
        clickCanvas(designer->View(), QPoint(60, 40));
        designer->View()->Items.first()->resize(160, 30);
        queueOk(*prompt, [](QObject *d) {
            d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("文字面板"));
        });
        designer->TriggerCommand(CTransView::ID_SAVE);
        QCOMPARE(prompt->texts(), QStringList({"保存成功!"}));
        designer->close();
        QTRY_VERIFY_WITH_TIMEOUT(!designer, 30000);

        // 权限管理: the administrators' department shows it.
        QString failure = QStringLiteral("the rights manager did not open");
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *manager = qobject_cast<CPowerManage *>(object);
            if (!manager)
                return 0;
            const auto found = manager->GroupTree()->findItems(QStringLiteral("管理员部门"),
                                                               Qt::MatchExactly | Qt::MatchRecursive);
            // The comma expression in the return stores the reason and still yields 0, keeping the
            // lambda's return type int on every path.
            if (found.isEmpty())
                return failure = QStringLiteral("no 管理员部门"), 0;
            manager->GroupTree()->setCurrentItem(found.first());
            auto *panels = manager->findChild<QComboBox *>(QStringLiteral("1002"));
            const int index = panels->findText(QStringLiteral("文字面板"));
            if (index < 0)
                return failure = QStringLiteral("文字面板 not offered"), 0;
            failure.clear();
            panels->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
            // user, so the signal is sent by hand.
            emit panels->activated(index);
            prompt->answers.enqueue(platform::IDYES);
            manager->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return manager->result();
        });
        pressToolbarButton(CMainFrame::ID_USER_RIGHTS);
        // Drops the queued yes if no question used it up, so it cannot answer one in a later step.
        prompt->answers.clear();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The new login is what brings the changed panel name into the running client. It also
        // puts the view back on the tree: the earlier test left it in mode 1, and mode 0 is
        // expected below.
        QVERIFY(clientroad::LogIn(frame, QStringLiteral("管理员"), QStringLiteral("619")));
        QCOMPARE(frame->NavigateName(), QStringLiteral("文字面板"));

        CLumoView *view = navigation();
        QCOMPARE(view->ViewMode, 0);
        pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->ViewMode, 1);
        QCOMPARE(view->PanelItems.size(), 1);
        auto *text = qobject_cast<CStaticCh *>(view->PanelItems.first());
        QVERIFY(text && text->isVisible());
        // The properties dialog was never opened for this item, so it still has the caption a new
        // text starts with.
        QCOMPARE(text->text(), QStringLiteral("静态框"));
        QCOMPARE(view->HintText(), QString());
        clientroad::SaveScreenshot(frame, QStringLiteral("navigation-panel-text.png"), 50);
        pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->ViewMode, 0);
    }

    // A step the administrator has not taken: the view says which, in place of the panel, and the
    // tree comes back on the next 视图转换.
    void viewSaysWhatIsMissing_data()
    {
        QTest::addColumn<QString>("panel"); // the department's panel
        QTest::addColumn<QString>("said");
        QTest::newRow("panel given to the department is gone")
            << QStringLiteral("旧面板") << QStringLiteral("本部门的导航面板“旧面板”不存在");
        QTest::newRow("panel without items") << QStringLiteral("空面板")
                                             << QStringLiteral("导航面板“空面板”中没有可显示的内容");
        // Has to stay the last row, because an empty panel name makes the test delete every stored
        // panel.
        QTest::newRow("no panel at all") << QString() << QStringLiteral("还没有导航面板");
    }
    void viewSaysWhatIsMissing()
    {
        QFETCH(QString, panel);
        QFETCH(QString, said);
        if (panel == QStringLiteral("空面板")) {
            // A panel with a size but no children, stored directly because this row needs a panel
            // that exists and has nothing to draw.
            CDlgFile1 root;
            root.Width = 300;
            root.Height = 200;
            int autoId = -1;
            QVERIFY(SavePanel(root, panel, &autoId));
        }
        {
            // The block gives the connection back before the login below.
            const ConnectionUse use = frame->DataGateway().UseConnection();
            if (panel.isEmpty())
                QVERIFY(use->Execute(QStringLiteral("delete from Navigate")));
            QVERIFY(use->Execute(QStringLiteral("update UserOption set NavigateName=%1 where GroupLevel='00'")
                                     .arg(SqlStringLiteral(panel))));
        }
        QVERIFY(clientroad::LogIn(frame, QStringLiteral("管理员"), QStringLiteral("619")));
        CLumoView *view = navigation();
        pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->ViewMode, 1);
        // Only the start is compared, so the hint may go on with further text after the expected
        // sentence.
        QVERIFY2(view->HintText().startsWith(said), qPrintable(view->HintText()));
        QVERIFY(view->findChild<QLabel *>(QStringLiteral("NavigateHint"))->isVisible());
        if (panel.isEmpty())
            clientroad::SaveScreenshot(frame, QStringLiteral("navigation-panel-missing.png"), 50);
        // Leaves the view on the tree, the mode the next row and the next test start from.
        pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->ViewMode, 0);
        QCOMPARE(view->HintText(), QString());
    }

    // With a module's tab open (its grid's query failed), each 视图转换 brings the navigation view
    // forward and switches it: the module tree always comes back.
    void switchFromATabShowsTheView()
    {
        CLumoView *view = navigation();
        CSplitterTabWnd *tabs = frame->TabbedClient();
        prompt->boxes.clear();
        frame->OnCommand(18);
        // The navigation view is tab 0 and the opened module becomes tab 1.
        QTRY_COMPARE_WITH_TIMEOUT(tabs->TabCount(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->boxes.isEmpty(), 30000); // the failed query's box
        QCOMPARE(tabs->CurrentTab(), 1);
        QVERIFY(!view->isVisible());
        QList<int> modes;
        // Presses 0 and 2 come from the module's tab, presses 1 and 3 from the navigation view
        // itself. Either way one press ends on tab 0 and changes the mode once, giving 1, 0, 1, 0.
        for (int press = 0; press < 4; ++press) {
            pressToolbarButton(CMainFrame::ID_VIEW_SWITCH);
            QCOMPARE(tabs->CurrentTab(), 0);
            QVERIFY(view->isVisible());
            modes << view->ViewMode;
            if (view->ViewMode == 0)
                QVERIFY(!view->NodeButtons.isEmpty() && view->NodeButtons.first()->isVisible());
            // Returns to the module's tab after the second press, so the third again starts away
            // from the navigation view.
            if (press == 1)
                tabs->ActivateTabFromStrip(1);
        }
        QCOMPARE(modes, QList<int>({1, 0, 1, 0}));
    }

    // 视图背景设置 shows the chosen picture in the navigation view at once.
    void backgroundCommand()
    {
        const QString file = home.file(QStringLiteral("sky.png"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes(Qt::cyan, 64));
        }
        // The background command asks for a picture file, so the name is queued before the press.
        prompt->fileNames.enqueue(file);
        pressToolbarButton(CMainFrame::ID_VIEW_BACKGROUND);
        QCOMPARE(navigation()->BackgroundLoaded, 1);
        QCOMPARE(navigation()->Background.size(), QSize(64, 64));
        // The client also keeps the picture in its Res folder under a fixed name. The size is
        // enough to recognise it: 64 by 64, as pngBytes drew it.
        QVERIFY(QImage(home.file(QStringLiteral("Res/background.jpg"))).size() == QSize(64, 64));
    }
};

// QTEST_MAIN creates the QApplication before the test object, so the client application held as a
// member is built when widgets can already be used.
QTEST_MAIN(TestNavigationRoad)
#include "tst_navigationroad.moc"
