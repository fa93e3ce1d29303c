// Writes through lumo-server whose connection breaks on the way, on the client's own roads, on a
// SQLite and a PostgreSQL system database: a relay between client and server resets the
// connection before the request, resets it once the request went whole and the server's reply
// begins, or lets the first bytes of the reply through and closes. An insert in 高级查询, an add
// through the collection window, a card's 保存, a grid's delete, a button's statement (also one
// run in the background), a detail grid's key update and the designer's save of a window each end
// done once, and the user is told what is so: done, or that the outcome is unknown with the grid
// read again, never "failed" for work that was done. The module tree's 插入子项目 and 删除项目
// end the same way, the tree read again after an unknown outcome so that it shows what is stored. A wait ended with 取消 once the server has the request is an unknown
// outcome too; a frozen server shows the waiting window on every one of these roads.
#include "app/ClientParts.h"
#include "controls/CEditCh.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/ReplyStatus.h"
#include "data/TcpTransport.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "grid/CGridCtrl.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "navigation/CTransFrm.h"
#include "navigation/CTransView.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "report/CReportFrm.h"
#include "report/CReportView.h"
#include "report/core/CReportPage.h"
#include "platform/Messages.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/ReplyWaitWindow.h"
#include "tests/app/BreakingProxy.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/EngineSystem.h"
#include "tests/app/EntryRoad.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DbTestEngines.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <csignal>

#include <algorithm>
#include <map>

namespace {

constexpr int kOrdersNode = 2;
constexpr int kEntryNode = 3;
constexpr int kCardNode = 4;
constexpr int kBlankNode = 5;
constexpr int kGridsNode = 6;
constexpr int kButtonsNode = 7;
constexpr int kMasterNode = 8;
constexpr int kReportNode = 9;
constexpr int kGrids = 3;

enum Road {
    SqlInsert, CollectionAdd, CardSave, GridDelete, ButtonStatement, ButtonInBackground, DesignSave, DetailUpdate,
    TreeInsert, TreeDelete
};

// The folder of the module tree whose children the tree's edits make and delete.
constexpr int kSalesFolder = 1;

const QString kButtonDone = QStringLiteral("执行成功");
const QString kButtonFailed = QStringLiteral("执行失败");
const QString kDesignSaved = QStringLiteral("保存成功!");

// "订单": the grid over the orders, added to through "订单编辑".
std::unique_ptr<CDlgFile1> ordersWindow()
{
    auto root = design::Window(QStringLiteral("订单"), 760, 420);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 44, 740, 320));
    grid->Str2 = QStringLiteral("select * from Orders order by ID");
    grid->Str3 = QStringLiteral("Orders");
    grid->Str4 = QStringLiteral("ID");
    grid->Str10 = QStringLiteral("订单编辑-%1").arg(kEntryNode);
    grid->Str28 = grid->Str10;
    grid->Str24 = QStringLiteral("新增失败");
    grid->Int5 = 500;
    root->Children.push_back(std::move(grid));
    return root;
}

std::unique_ptr<CDlgFile1> edit(const QString &name, int y)
{
    auto control = design::Control(3, name, QRect(80, y, 200, 22));
    control->Ext2 = 1;
    return control;
}

// "订单编辑": the collection window of the orders.
std::unique_ptr<CDlgFile1> entryWindow()
{
    auto root = design::Window(QStringLiteral("订单编辑"), 320, 120, 3);
    root->Children.push_back(edit(QStringLiteral("ORDERNO"), 10));
    root->Children.push_back(edit(QStringLiteral("MEMO"), 40));
    return root;
}

// "订单卡片": a data tab on the first order.
std::unique_ptr<CDlgFile1> cardWindow()
{
    auto root = design::Window(QStringLiteral("订单卡片"), 400, 200);
    root->Str3 = QStringLiteral("select * from Orders where ID=1");
    root->Str4 = QStringLiteral("Orders");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(edit(QStringLiteral("MEMO"), 10));
    root->Children.push_back(design::SaveButton(root->Str1, MT_SAVE));
    return root;
}

// "按钮": the tag typed in TAG stored by a button's statement, and by one run in the background.
std::unique_ptr<CDlgFile1> buttonsWindow()
{
    auto root = design::Window(QStringLiteral("按钮"), 400, 200);
    root->Children.push_back(edit(QStringLiteral("TAG"), 10));
    int top = 40;
    for (const auto &[name, background] : {std::pair{QStringLiteral("Run"), QStringLiteral("否")},
                                           std::pair{QStringLiteral("RunAsync"), QStringLiteral("是")}}) {
        auto button = design::Control(12, name, QRect(80, top, 100, 24));
        button->Str2 = name;
        button->Str3 = QStringLiteral("insert into hits(tag) values(?TAG)");
        button->Str6 = kButtonDone;
        button->Str7 = kButtonFailed;
        button->Str10 = background;
        button->Int8 = -1;
        root->Children.push_back(std::move(button));
        top += 30;
    }
    return root;
}

// "主从": the orders over their lines; the lines grid is made the orders' detail once loaded.
std::unique_ptr<CDlgFile1> masterWindow()
{
    auto root = design::Window(QStringLiteral("主从"), 760, 420);
    auto master = design::Grid(QStringLiteral("M"), 0, QRect(10, 10, 740, 190));
    master->Str2 = QStringLiteral("select * from Orders order by ID");
    master->Str3 = QStringLiteral("Orders");
    master->Str4 = QStringLiteral("ID");
    master->Int5 = 500;
    root->Children.push_back(std::move(master));
    auto lines = design::Grid(QStringLiteral("D"), 0, QRect(10, 210, 740, 190));
    lines->Str2 = QStringLiteral("select * from Lines order by LID");
    lines->Str3 = QStringLiteral("Lines");
    lines->Str4 = QStringLiteral("LID");
    lines->Int5 = 500;
    root->Children.push_back(std::move(lines));
    return root;
}

// "三表": three grids over the orders, loaded together when the window opens.
std::unique_ptr<CDlgFile1> gridsWindow()
{
    auto root = design::Window(QStringLiteral("三表"), 760, 300);
    for (int i = 0; i < kGrids; ++i) {
        auto grid = design::Grid(QStringLiteral("G%1").arg(i), 0, QRect(10 + 250 * i, 10, 240, 260));
        grid->Str2 = QStringLiteral("select * from Orders order by ID");
        grid->Int5 = 20;
        root->Children.push_back(std::move(grid));
    }
    return root;
}

void tell(QObject *target, int message)
{
    MessageArgs args;
    SendMessage(target, WM_DATACHANGE, WPARAM(message), LPARAM(&args));
}

// Types the text as a user does, once the window's own requests (its record, its lists) are
// answered and their replies taken: on a loaded machine a reply taken later would fill the
// control again over the typing.
// Notes each mouse press and release that reaches the object.
class EventNotes : public QObject {
public:
    EventNotes(QObject *target, std::function<void(const QString &)> note) : m_note(std::move(note))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            m_note(event->type() == QEvent::MouseButtonPress ? QStringLiteral("press") : QStringLiteral("release"));
        return false;
    }

private:
    std::function<void(const QString &)> m_note;
};

// Runs a step on an event posted to it, so that it comes after the events posted before it, in
// their order: a queued call may be answered on its own, ahead of them (the interface thread
// answers its workers' calls while it waits for them).
class PostedStep : public QObject {
public:
    explicit PostedStep(std::function<void()> step) : m_step(std::move(step)) {}
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_step();
        return true;
    }

private:
    std::function<void()> m_step;
};

// Calls act once, from the loop of the request's wait, when its waiting window shows. A timer and
// not a wait nested in that loop: a nested wait would hold a request whose reply had come (its
// server resumed by anything else) until its window showed, and what act posts would then come
// after the wait, as the user's next input.
class WhenWaitShows : public QObject {
public:
    explicit WhenWaitShows(std::function<void()> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!clientroad::ShownWaitWindow())
                return;
            m_timer.stop();
            m_shown = true;
            m_act();
        });
        m_timer.start();
    }
    bool shown() const { return m_shown; }

private:
    std::function<void()> m_act;
    QTimer m_timer;
    bool m_shown = false;
};

void postClick(QWidget *target)
{
    const QPointF at(4, 4);
    const QPointingDevice *mouse = QPointingDevice::primaryPointingDevice();
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, mouse));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier, mouse));
}

void retype(CEditCh *control, const QString &text)
{
    WaitForRequestThreads(30000);
    QCoreApplication::processEvents();
    control->setFocus();
    control->selectAll();
    QTest::keyClick(control, Qt::Key_Delete);
    QTest::keyClicks(control, text);
}

// The grid's row whose order number is the text; -1 when it shows none.
int rowOfOrder(CGridCtrl *grid, const QString &orderNo)
{
    const int column = grid->FindFieldColumnAnyCase(QStringLiteral("OrderNo"));
    for (int row = 1; column >= 0 && row < grid->GetRowCount(); ++row)
        if (grid->GetItemValue(row, column) == orderNo)
            return row;
    return -1;
}

bool showsOrder(CGridCtrl *grid, const QString &orderNo)
{
    return rowOfOrder(grid, orderNo) > 0;
}

// What the grid shows, for a failure's message.
QString shownRows(CGridCtrl *grid)
{
    QStringList rows;
    for (int row = 0; row < grid->GetRowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->GetColumnCount(); ++column)
            cells << grid->GetItemValue(row, column);
        rows << cells.join(u',');
    }
    return rows.join(u'|');
}

const QString kUnknownWords = QStringLiteral("不能确定服务器是否已经执行");

// A request to the frozen server had its reply before its waiting window showed.
const QString kNoWait = QStringLiteral("the request did not wait: the stopped server answered (resumed by another process?)");

// What a road ended with: whether its work is stored (once), and the boxes the user saw.
struct Ending {
    int stored = -1;
    QStringList boxes;
    QString failure; // what went wrong on the way, empty when all went as a user sees it
};

} // namespace

class TestLostRepliesNetwork : public QObject {
    Q_OBJECT
    TempHome clientHome;
    std::map<QString, std::unique_ptr<EngineSystem>> systems;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    EngineSystem *system = nullptr;
    int nextTag = 0;

    QString value(const QString &sql)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        if (!db.Open(system->localConnection()) || !rs.OpenQuery(sql) || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    int count(const QString &sql) { return value(sql).toInt(); }

    bool execute(const QString &sql)
    {
        CDbConnection db;
        return db.Open(system->localConnection()) && db.Execute(sql);
    }

    // The node's tab, built anew.
    CSheetFormView *openTab(int node)
    {
        auto *sheet = qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
        if (sheet && sheet->Panel().ModelId == node) {
            frame->OnCommand(kBlankNode);
            QCoreApplication::processEvents();
        }
        frame->OnCommand(node);
        QCoreApplication::processEvents();
        return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
    }

    CGridCtrl *ordersGrid(Ending *ending)
    {
        CSheetFormView *sheet = openTab(kOrdersNode);
        auto *grid = sheet ? clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("Grid0")) : nullptr;
        if (!grid || !QTest::qWaitFor([&] { return grid->GetRowCount() > 1; }, 30000)) {
            ending->failure = QStringLiteral("the orders did not show");
            return nullptr;
        }
        WaitForRequestThreads(30000);
        return grid;
    }

    Ending sqlInsert(const QString &tag, BreakingProxy::Moment moment)
    {
        Ending ending;
        system->proxy->arm(moment, [tag](const CSendData &request) {
            return request.Command == REQ_QUERY && request.Sql.contains(tag);
        });
        clientroad::RunSqlStatement(frame, *prompt, QStringLiteral("insert into hits(tag) values('%1')").arg(tag));
        ending.stored = count(QStringLiteral("select count(*) from hits where tag='%1'").arg(tag));
        return ending;
    }

    Ending collectionAdd(const QString &tag, BreakingProxy::Moment moment)
    {
        Ending ending;
        CGridCtrl *grid = ordersGrid(&ending);
        if (!grid)
            return ending;
        QString kept;
        int result = -1;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            auto *orderNo = window ? clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("ORDERNO")) : nullptr;
            if (!orderNo)
                return 0;
            retype(orderNo, tag);
            system->proxy->arm(moment, [](const CSendData &request) { return request.Command == REQ_ADD_RECORD; });
            tell(window, MT_OK);
            result = window->result();
            kept = orderNo->text();
            return result;
        });
        tell(grid, MT_ADD);
        if (result == 0 && kept != tag)
            ending.failure = QStringLiteral("the window open after the save lost the typing: ") + kept;
        ending.stored = count(QStringLiteral("select count(*) from Orders where OrderNo='%1'").arg(tag));
        // The grid shows what is stored.
        if (!QTest::qWaitFor([&] { return WaitForRequestThreads(0) && showsOrder(grid, tag) == (ending.stored > 0); },
                             30000))
            ending.failure = QStringLiteral("the grid does not show what is stored: ") + shownRows(grid);
        return ending;
    }

    Ending cardSave(const QString &tag, BreakingProxy::Moment moment)
    {
        Ending ending;
        CSheetFormView *card = openTab(kCardNode);
        CEditCh *memo = nullptr;
        if (!card
            || !QTest::qWaitFor([&] {
                   return (memo = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO")))
                       && !memo->text().isEmpty();
               }, 30000)) {
            ending.failure = QStringLiteral("the card did not show its record");
            return ending;
        }
        retype(memo, tag);
        system->proxy->arm(moment, [](const CSendData &request) { return request.Command == REQ_UPDATE_RECORD; });
        tell(card, MT_SAVE);
        if (memo->text() != tag)
            ending.failure = QStringLiteral("the card lost the typing: ") + memo->text();
        ending.stored = count(QStringLiteral("select count(*) from Orders where ID=1 and Memo='%1'").arg(tag));
        return ending;
    }

    Ending gridDelete(const QString &tag, BreakingProxy::Moment moment)
    {
        Ending ending;
        if (!execute(QStringLiteral("insert into Orders(OrderNo, Memo) values('%1', 'gone')").arg(tag))) {
            ending.failure = QStringLiteral("the order to delete was not stored");
            return ending;
        }
        CGridCtrl *grid = ordersGrid(&ending);
        if (!grid)
            return ending;
        const int row = rowOfOrder(grid, tag);
        if (row < 0) {
            ending.failure = QStringLiteral("the order to delete does not show: ") + shownRows(grid);
            return ending;
        }
        grid->SetFocusCell(row, 1);
        const QString question = grid->BeforeDelTip;
        if (!question.isEmpty())
            prompt->answers.enqueue(platform::IDYES);
        prompt->boxes.clear();
        system->proxy->arm(moment, [](const CSendData &request) { return request.Command == REQ_DELETE_RECORD; });
        tell(grid, MT_DELETE);
        // The question before the delete is not an outcome.
        if (!question.isEmpty() && !prompt->boxes.isEmpty() && prompt->boxes.first().text == question)
            prompt->boxes.removeFirst();
        // Done: the order is gone, once.
        ending.stored = count(QStringLiteral("select count(*) from Orders where OrderNo='%1'").arg(tag)) == 0 ? 1 : 0;
        if (!QTest::qWaitFor([&] { return WaitForRequestThreads(0) && showsOrder(grid, tag) == (ending.stored == 0); },
                             30000))
            ending.failure = QStringLiteral("the grid does not show what is stored");
        return ending;
    }

    // The buttons' window with the tag typed into TAG; the button of the kind, or null.
    QPushButton *buttonWithTag(bool background, const QString &tag, Ending *ending)
    {
        CSheetFormView *sheet = openTab(kButtonsNode);
        CEditCh *typed = nullptr;
        if (!sheet
            || !QTest::qWaitFor([&] {
                   return (typed = clientroad::PanelControl<CEditCh>(sheet->Panel(), QStringLiteral("TAG"))) != nullptr;
               }, 30000)) {
            ending->failure = QStringLiteral("the buttons' window did not open");
            return nullptr;
        }
        retype(typed, tag);
        return clientroad::PanelControl<QPushButton>(sheet->Panel(),
                                                     background ? QStringLiteral("RunAsync") : QStringLiteral("Run"));
    }

    Ending buttonStatement(const QString &tag, BreakingProxy::Moment moment, bool background)
    {
        Ending ending;
        QPushButton *button = buttonWithTag(background, tag, &ending);
        if (!button)
            return ending;
        prompt->boxes.clear();
        const int command = background ? REQ_EXECUTE_COUNT : REQ_EXECUTE_SQL;
        system->proxy->arm(moment, [command](const CSendData &request) { return request.Command == command; });
        QTest::mouseClick(button, Qt::LeftButton);
        ending.stored = count(QStringLiteral("select count(*) from hits where tag='%1'").arg(tag));
        return ending;
    }

    // The window designer on the blank window, opened from the module tree.
    CDlgFrame *openDesigner(Ending *ending)
    {
        frame->TabbedClient()->ShowNavigationView();
        CLumoView *view = clientroad::NavigationView(frame);
        if (!view || !QTest::qWaitFor([view] { return view->FindNodeButton(kBlankNode) != nullptr; }, 30000)) {
            ending->failure = QStringLiteral("the module tree did not load");
            return nullptr;
        }
        if (!view->FindNodeButton(kBlankNode)->isVisible())
            QTest::mouseClick(view->FindNodeButton(1), Qt::LeftButton);
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, kBlankNode);
        if (!designer)
            ending->failure = QStringLiteral("the designer did not open");
        return designer;
    }

    void closeDesigner(CDlgFrame *designer)
    {
        designer->View()->Modified = 0;
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An order renamed from old to the tag: the detail grid of its lines writes the new key into
    // them (as after the master's edit).
    Ending detailUpdate(const QString &tag, BreakingProxy::Moment moment)
    {
        Ending ending;
        const QString old = tag + QStringLiteral("-old");
        if (!execute(QStringLiteral("insert into Orders(OrderNo, Memo) values('%1', 'renamed')").arg(tag))
            || !execute(QStringLiteral("insert into Lines(LID, OrderNo, Item) values(%1, '%2', 'bolt')")
                            .arg(nextTag).arg(old))) {
            ending.failure = QStringLiteral("the order and its line were not stored");
            return ending;
        }
        CSheetFormView *sheet = openTab(kMasterNode);
        CGridCtrl *master = sheet ? clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("M")) : nullptr;
        CGridCtrl *lines = sheet ? clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("D")) : nullptr;
        if (!master || !lines || !QTest::qWaitFor([&] { return showsOrder(master, tag) && lines->GetRowCount() > 1; }, 30000)) {
            ending.failure = QStringLiteral("the orders and lines did not show");
            return ending;
        }
        WaitForRequestThreads(30000);
        lines->GridType = 1;
        lines->LevelRelationDealWith = 1;
        lines->MastDataName = QStringLiteral("M");
        // The grids name their columns as the replies spell them.
        lines->RelationRegulation = QStringLiteral("ORDERNO=ORDERNO");
        lines->KeyConditionText = QStringLiteral("<Contents><ITEM KEY=\"ORDERNO\" TYPE=\"200\">%1</ITEM></Contents>").arg(old);
        master->SetFocusCell(rowOfOrder(master, tag), 1);
        prompt->boxes.clear();
        system->proxy->arm(moment, [](const CSendData &request) {
            return request.Command == REQ_QUERY && request.Sql.startsWith(QLatin1String("update Lines"));
        });
        MessageArgs args;
        if (SendMessage(lines, WM_DATACHANGE, WPARAM(MT_UPDATE_ROW), LPARAM(&args)) != 1)
            ending.failure = QStringLiteral("the detail grid wrote no key");
        ending.stored = count(QStringLiteral("select count(*) from Lines where OrderNo='%1'").arg(tag));
        return ending;
    }

    // A save of the blank window's design gives its node the time of the save.
    bool clearDesignTime()
    {
        return execute(QStringLiteral("update model set ModifyTime=NULL where ID=%1").arg(kBlankNode));
    }

    int designStored()
    {
        return count(QStringLiteral("select count(*) from model where ID=%1 and ModifyTime is not null").arg(kBlankNode));
    }

    Ending designSave(const QString &, BreakingProxy::Moment moment)
    {
        Ending ending;
        if (!clearDesignTime()) {
            ending.failure = QStringLiteral("the node's time was not cleared");
            return ending;
        }
        CDlgFrame *designer = openDesigner(&ending);
        if (!designer)
            return ending;
        designer->View()->Modified = 1;
        prompt->boxes.clear();
        system->proxy->arm(moment, [](const CSendData &request) { return request.Command == REQ_EDIT_MODEL_NODE; });
        designer->SaveAction()->trigger();
        ending.stored = designStored();
        // A design whose outcome is unknown stays marked as changed: nothing is lost unasked.
        if (ending.stored == 1 && prompt->texts() == QStringList{kDesignSaved} && designer->View()->Modified != 0)
            ending.failure = QStringLiteral("the saved design is still marked as changed");
        if (prompt->texts().join(u'|').contains(kUnknownWords) && designer->View()->Modified == 0)
            ending.failure = QStringLiteral("a design whose save is unknown is no longer marked as changed");
        closeDesigner(designer);
        return ending;
    }

    // The module tree of this server read anew, with the folder's children shown; null when it did
    // not load.
    CLumoView *salesFolderShown(Ending *ending)
    {
        frame->TabbedClient()->ShowNavigationView();
        if (CLumoView *shown = clientroad::NavigationView(frame))
            SendMessage(shown, WM_REFRESHVIEW);
        CLumoView *view = clientroad::OpenFolderNode(frame, kSalesFolder, kOrdersNode);
        if (!view || !QTest::qWaitFor([view] { return view->FindNodeButton(kOrdersNode)->isVisible(); }, 30000)) {
            ending->failure = QStringLiteral("the module tree did not load");
            return nullptr;
        }
        return view;
    }

    // The buttons of the folder's children named so, and whether every one of them shows.
    static QList<CStaticBtn *> childButtons(CLumoView *view, const QString &name)
    {
        QList<CStaticBtn *> buttons;
        for (CStaticBtn *button : std::as_const(view->NodeButtons))
            if (button->ParentId == kSalesFolder && button->NodeId != 0 && button->text() == name)
                buttons << button;
        return buttons;
    }

    // The designer's "插入子项目" on the folder: a node "新节点" under it, stored once; the tree
    // shows the folder's children as they are stored (so the user does not make the node again).
    Ending treeInsert(const QString &, BreakingProxy::Moment moment)
    {
        Ending ending;
        CLumoView *view = salesFolderShown(&ending);
        if (!view)
            return ending;
        const QString stored = QStringLiteral("select count(*) from model where ParentID=%1 and NodeName='新节点'")
                                   .arg(kSalesFolder);
        const int before = count(stored);
        prompt->boxes.clear();
        system->proxy->arm(moment, [](const CSendData &request) { return request.Command == REQ_EDIT_MODEL_NODE; });
        prompt->menuChoices.enqueue(QStringLiteral("插入子项目"));
        QTest::mouseClick(view->FindNodeButton(kSalesFolder), Qt::RightButton);
        // The menu's command is posted to the view: it runs to its end here.
        QCoreApplication::sendPostedEvents(view);
        const int after = count(stored);
        ending.stored = after - before;
        const QList<CStaticBtn *> shown = childButtons(view, QStringLiteral("新节点"));
        if (shown.size() != after
            || !std::all_of(shown.cbegin(), shown.cend(), [](CStaticBtn *button) { return button->isVisible(); }))
            ending.failure = QStringLiteral("the tree shows %1 new nodes, %2 are stored").arg(shown.size()).arg(after);
        return ending;
    }

    // The designer's "删除项目" on a child of the folder, answered 是: the node is gone; the tree
    // shows it while it is stored and no longer once it is not.
    Ending treeDelete(const QString &tag, BreakingProxy::Moment moment)
    {
        Ending ending;
        const int node = 1000 + nextTag;
        if (!execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(%1,%2,'%3',0,0)")
                         .arg(node).arg(kSalesFolder).arg(tag))) {
            ending.failure = QStringLiteral("the node to delete was not stored");
            return ending;
        }
        CLumoView *view = salesFolderShown(&ending);
        if (!view)
            return ending;
        CStaticBtn *button = view->FindNodeButton(node);
        if (!button || !button->isVisible()) {
            ending.failure = QStringLiteral("the node to delete does not show");
            return ending;
        }
        prompt->boxes.clear();
        prompt->answers.enqueue(platform::IDYES);
        system->proxy->arm(moment, [](const CSendData &request) { return request.Command == REQ_EDIT_MODEL_NODE; });
        prompt->menuChoices.enqueue(QStringLiteral("删除项目"));
        QTest::mouseClick(button, Qt::RightButton);
        QCoreApplication::sendPostedEvents(view);
        // The question before the delete is not an outcome.
        if (!prompt->boxes.isEmpty() && prompt->boxes.first().text == QStringLiteral("确实要删除当前节点吗?"))
            prompt->boxes.removeFirst();
        else
            ending.failure = QStringLiteral("the delete was not asked");
        ending.stored = count(QStringLiteral("select count(*) from model where ID=%1").arg(node)) == 0 ? 1 : 0;
        if ((view->FindNodeButton(node) != nullptr) != (ending.stored == 0))
            ending.failure = QStringLiteral("the tree does not show what is stored");
        return ending;
    }

    Ending runRoad(int road, const QString &tag, BreakingProxy::Moment at)
    {
        switch (road) {
        case SqlInsert: return sqlInsert(tag, at);
        case CollectionAdd: return collectionAdd(tag, at);
        case CardSave: return cardSave(tag, at);
        case GridDelete: return gridDelete(tag, at);
        case ButtonStatement: return buttonStatement(tag, at, false);
        case ButtonInBackground: return buttonStatement(tag, at, true);
        case DesignSave: return designSave(tag, at);
        case DetailUpdate: return detailUpdate(tag, at);
        case TreeInsert: return treeInsert(tag, at);
        case TreeDelete: return treeDelete(tag, at);
        }
        return Ending{};
    }

    // Whether the boxes say "failed" (for work that may have been done).
    static bool saysFailed(const QString &shown)
    {
        for (const QString &failed : {QStringLiteral("数据保存失败"), QStringLiteral("删除失败"),
                                      QStringLiteral("请求数据失败"), QStringLiteral("保存新数据失败"), kButtonFailed})
            if (shown.contains(failed))
                return true;
        return false;
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void initTestCase()
    {
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            auto made = std::make_unique<EngineSystem>();
            const bool postgres = engine == QLatin1String("postgres");
            QString failure;
            if (!made->Prepare(engine, QStringLiteral("lumo_lost"), &failure)) {
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
                continue; // the rows of this engine skip
            }
            const QString key = postgres ? QStringLiteral("int generated by default as identity primary key")
                                         : QStringLiteral("integer primary key");
            const QString seeded = clientroad::SeedDatabase(made->localConnection(), {
                .statements = {
                    QStringLiteral("create table Orders(ID %1, OrderNo varchar(20), Memo varchar(40))").arg(key),
                    QStringLiteral("insert into Orders(OrderNo, Memo) values('A-001', 'first')"),
                    QStringLiteral("create table hits(tag varchar(40))"),
                    QStringLiteral("create table Lines(LID int primary key, OrderNo varchar(20), Item varchar(20))"),
                    QStringLiteral("insert into Lines(LID, OrderNo, Item) values(0, 'A-001', 'nut')"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'订单',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'订单编辑',3,1)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'订单卡片',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(5,1,'空白',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(6,1,'三表',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(7,1,'按钮',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(8,1,'主从',2,0)"),
                    QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(9,2,'订单报表',0,0)"),
                },
                .granted = {1, kOrdersNode, kEntryNode, kCardNode, kBlankNode, kGridsNode, kButtonsNode, kMasterNode,
                            kReportNode},
                .designs = {{kOrdersNode, ordersWindow()}, {kEntryNode, entryWindow()}, {kCardNode, cardWindow()},
                            {kBlankNode, design::Window(QStringLiteral("空白"), 300, 200)},
                            {kGridsNode, gridsWindow()}, {kButtonsNode, buttonsWindow()},
                            {kMasterNode, masterWindow()}},
            });
            QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
            made->server = std::make_unique<ServerProcess>();
            made->server->setLogFile(made->home.file(QStringLiteral("server.log")));
            QVERIFY2(made->server->start(made->connection, made->home.path()), qPrintable(made->server->failure()));
            made->proxy = std::make_unique<BreakingProxy>(made->server->port());
            systems[engine] = std::move(made);
        }
        system = systems[QStringLiteral("sqlite")].get();
        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(system->proxy->port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 1);
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        // Without the PostgreSQL fixture its rows fail, as every suite's do (LUMO_PG_OPTIONAL=1
        // skips them).
        if (!systems[engine])
            END_FOR_DATABASE(true, DbTestEngine::missingServerReason());
        if (system != systems[engine].get()) {
            // Another server: the session of this one begins before the road.
            system = systems[engine].get();
            g_nPort = system->proxy->port();
            CSendData query;
            query.Command = REQ_QUERY;
            query.Sql = QStringLiteral("select count(*) from hits");
            CGetData reply;
            QCOMPARE(SendRequest(reply, query), 1);
            // A road deleted a node on the other server: this one's rights differ, so the query
            // that found its session ended was not sent again, and the user was told.
            if (reply.Status != REPLY_OK) {
                QTRY_VERIFY_WITH_TIMEOUT(prompt->texts().contains(RightsChangedText(true)), 30000);
                QCOMPARE(SendRequest(reply, query), 1);
            }
            QCOMPARE(reply.Status, int(REPLY_OK));
        }
        prompt->boxes.clear();
    }

    void cleanup()
    {
        system->proxy->arm(BreakingProxy::Whole);
        WaitForRequestThreads(30000);
        StopReconnecting();
        g_nConnectionState = CONN_OK;
    }

    // Each road at each moment: done once. Relayed whole, it says nothing but what it did. Once
    // the request went whole and the reply was lost, the box says the outcome is unknown, and
    // the grid shows what is stored. Reset before the request was written, it is sent again on a
    // new connection and done; when the reset comes only after the client wrote it whole, the
    // client cannot know that the server never had it: nothing is stored and the box says so.
    void doneOnceAndTold_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("moment");
        const QList<std::pair<const char *, Road>> roads = {
            {"高级查询 insert", SqlInsert}, {"collection add", CollectionAdd},
            {"card save", CardSave}, {"grid delete", GridDelete}, {"button statement", ButtonStatement},
            {"button in the background", ButtonInBackground}, {"design save", DesignSave},
            {"detail key update", DetailUpdate}, {"tree insert", TreeInsert}, {"tree delete", TreeDelete}};
        const QList<std::pair<const char *, BreakingProxy::Moment>> moments = {
            {"whole", BreakingProxy::Whole}, {"reset before the request", BreakingProxy::BeforeRequestEnd},
            {"reset before the reply", BreakingProxy::AfterRequest}, {"cut in the reply", BreakingProxy::MidReply}};
        for (const auto &[roadName, road] : roads)
            for (const auto &[momentName, moment] : moments)
                QTest::addRow("%s, %s", roadName, momentName) << int(road) << int(moment);
    }

    void doneOnceAndTold()
    {
        QFETCH(int, road);
        QFETCH(int, moment);
        const QString tag = QStringLiteral("t%1").arg(++nextTag);
        const auto at = BreakingProxy::Moment(moment);
        const Ending ending = runRoad(road, tag, at);
        QVERIFY2(ending.failure.isEmpty(), qPrintable(ending.failure));
        if (at != BreakingProxy::Whole)
            QVERIFY(system->proxy->broken());
        const QStringList boxes = prompt->texts();
        const QString shown = boxes.join(u'|');
        const bool unknown = boxes.size() == 1 && boxes.first().contains(kUnknownWords);
        QVERIFY2(!saysFailed(shown), qPrintable(shown));
        switch (at) {
        case BreakingProxy::Whole:
            QCOMPARE(ending.stored, 1);
            QVERIFY2(!shown.contains(kUnknownWords), qPrintable(shown));
            break;
        case BreakingProxy::BeforeRequestEnd:
            QVERIFY2((ending.stored == 1 && !shown.contains(kUnknownWords)) || (ending.stored == 0 && unknown),
                     qPrintable(QString::number(ending.stored) + u' ' + shown));
            break;
        default:
            QCOMPARE(ending.stored, 1);
            QVERIFY2(unknown, qPrintable(shown));
            break;
        }
    }

    // A new navigation panel of the name, with one button, in a designer of its own; the name
    // dialog of its first save is answered with the name.
    std::unique_ptr<CTransFrm> newPanel(const QString &name)
    {
        auto designer = std::make_unique<CTransFrm>();
        designer->show();
        CTransView *view = designer->View();
        view->LoadPanelById(-1);
        view->OnCommand(CTransView::ID_BUTTON_TOOL);
        view->OnLButtonDown(QPoint(20, 20));
        prompt->dialogs.enqueue([name](QObject *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(name);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        return designer;
    }

    int panelsNamed(const QString &name)
    {
        return count(QStringLiteral("select count(*) from Navigate where NavigateName='%1'").arg(name));
    }

    // The window designer saves a node that another designer deleted after he opened it: one box
    // says that it is gone and nothing was saved.
    void designOfADeletedNodeIsOneBox()
    {
        const int node = 2000 + ++nextTag;
        CDbConnection db;
        QVERIFY(db.Open(system->localConnection()));
        QVERIFY(db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(%1,%2,'将删',2,0)")
                               .arg(node)
                               .arg(kSalesFolder)));
        QVERIFY(clientroad::StoreDesign(db, node, *design::Window(QStringLiteral("将删"), 300, 200)));
        auto designer = std::make_unique<CDlgFrame>();
        designer->show();
        designer->View()->LoadDesign(kSalesFolder, 0, node, 2);
        QVERIFY(designer->View()->DesignedWindow());
        QVERIFY(db.Execute(QStringLiteral("delete from model where ID=%1").arg(node)));
        designer->View()->Modified = 1;
        prompt->boxes.clear();
        designer->SaveAction()->trigger();
        const QStringList boxes = prompt->texts();
        QVERIFY2(boxes.size() == 1 && boxes.first().contains(QStringLiteral("已不存在")), qPrintable(boxes.join(u'|')));
        QCOMPARE(designer->View()->Modified, 1);
        QCOMPARE(count(QStringLiteral("select count(*) from model where ID=%1").arg(node)), 0);
        designer->View()->Modified = 0;
        designer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new panel whose first save's reply was lost, and that another designer has deleted since:
    // its next save asks for the name again, and 取消 there stores nothing and says nothing.
    void panelNameCancelStoresNothing()
    {
        const QString name = QStringLiteral("面板%1").arg(++nextTag);
        auto designer = newPanel(name);
        CTransView *view = designer->View();
        system->proxy->arm(BreakingProxy::AfterRequest,
                           [](const CSendData &request) { return request.Command == REQ_EDIT_NAVIGATE; });
        QVERIFY(!view->OnSavePanel());
        QVERIFY(system->proxy->broken());
        QVERIFY2(prompt->texts().size() == 1 && prompt->texts().first().contains(kUnknownWords),
                 qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(panelsNamed(name), 1);
        QVERIFY(execute(QStringLiteral("delete from Navigate where NavigateName='%1'").arg(name)));

        prompt->boxes.clear();
        bool asked = false;
        prompt->dialogs.enqueue([&asked](QObject *dialog) {
            asked = dialog->findChild<QLineEdit *>(QStringLiteral("1010")) != nullptr;
            return int(QDialog::Rejected);
        });
        QVERIFY(!view->OnSavePanel());
        QVERIFY(asked);
        QCOMPARE(prompt->texts(), QStringList());
        QCOMPARE(panelsNamed(name), 0);
    }

    // Each designer (window, report, navigation panel) saves twice with the reply lost after the
    // server stored the design, and once more whole, changing the design before each save: the
    // lost ones say their outcome is unknown, the last one stores without asking whether another
    // designer saved meanwhile (he did not), and a new panel is stored once.
    void nextDesignSaveAfterLostRepliesAsksNothing_data()
    {
        QTest::addColumn<QString>("designer");
        QTest::addColumn<int>("moment");
        for (const char *designer : {"window", "report", "panel"})
            for (const auto &[momentName, moment] : {std::pair{"reset before the reply", BreakingProxy::AfterRequest},
                                                     std::pair{"cut in the reply", BreakingProxy::MidReply}})
                QTest::addRow("%s, %s", designer, momentName) << QString::fromLatin1(designer) << int(moment);
    }

    void nextDesignSaveAfterLostRepliesAsksNothing()
    {
        QFETCH(QString, designer);
        QFETCH(int, moment);
        std::function<void(int)> change;
        std::function<void()> save;
        std::function<void()> close;
        int command = REQ_EDIT_MODEL_NODE;
        const QString panelName = QStringLiteral("面板%1").arg(++nextTag);
        std::unique_ptr<CReportFrm> report;
        std::unique_ptr<CTransFrm> panel;
        if (designer == QLatin1String("window")) {
            Ending opened;
            CDlgFrame *window = openDesigner(&opened);
            QVERIFY2(window, qPrintable(opened.failure));
            change = [window](int n) {
                window->View()->DesignedWindow()->resize(300 + 10 * n, 200);
                window->View()->Modified = 1;
            };
            save = [window] { window->SaveAction()->trigger(); };
            close = [this, window] { closeDesigner(window); };
        } else if (designer == QLatin1String("report")) {
            report = std::make_unique<CReportFrm>();
            report->show();
            report->View()->LoadReportDesign(kOrdersNode, kReportNode);
            QVERIFY(report->View()->DesignPage);
            CReportView *view = report->View();
            change = [view](int n) {
                view->DesignPage->MasterCtrl = QStringLiteral("G%1").arg(n);
                view->IsModified = 1;
            };
            save = [&report] { report->Command(ID_SAVE_REPORT)->trigger(); };
            close = [&report] {
                report->View()->IsModified = 0;
                report.reset();
            };
        } else {
            command = REQ_EDIT_NAVIGATE;
            panel = newPanel(panelName);
            CTransView *view = panel->View();
            change = [view](int n) { view->Items.first()->move(20 + 10 * n, 20); };
            save = [view] { view->OnSavePanel(); };
            close = [&panel] { panel.reset(); };
        }
        for (int n = 1; n <= 3; ++n) {
            change(n);
            prompt->boxes.clear();
            if (n < 3)
                system->proxy->arm(BreakingProxy::Moment(moment),
                                   [command](const CSendData &request) { return request.Command == command; });
            save();
            const QStringList boxes = prompt->texts();
            if (n < 3) {
                QVERIFY(system->proxy->broken());
                QVERIFY2(boxes.size() == 1 && boxes.first().contains(kUnknownWords), qPrintable(boxes.join(u'|')));
            } else {
                QCOMPARE(boxes, QStringList{kDesignSaved});
            }
        }
        if (panel)
            QCOMPARE(panelsNamed(panelName), 1);
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The card's 保存 while the server is frozen: the waiting window shows, and a second click
    // on 保存 meanwhile is dropped; once the server resumes, the record is saved once and one
    // "保存成功" says so.
    void cardSaveWaitsAndSavesOnce()
    {
        CSheetFormView *card = openTab(kCardNode);
        QVERIFY(card);
        CEditCh *memo = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((memo = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("MEMO")))
                                     && !memo->text().isEmpty(),
                                 30000);
        auto *save = clientroad::PanelControl<QPushButton>(card->Panel(), QStringLiteral("Save"));
        QVERIFY(save);
        const QString typed = QStringLiteral("t%1").arg(++nextTag);
        retype(memo, typed);
        ServerProcess *server = system->server.get();
        QVERIFY(server->signal(SIGSTOP));
        QStringList trace;
        QElapsedTimer clock;
        clock.start();
        auto note = [&](const QString &what) {
            trace << QStringLiteral("%1 %2%3").arg(clock.elapsed()).arg(what, clientroad::ShownWaitWindow() ? "+w" : "");
        };
        EventNotes clicks(save, note);
        // While the save waits: a second click comes as the window system's events do, and the
        // server resumes after it.
        PostedStep resume([&] {
            note(QStringLiteral("cont"));
            server->signal(SIGCONT);
        });
        WhenWaitShows second([&] {
            note(QStringLiteral("shown"));
            postClick(save);
            resume.post();
        });
        note(QStringLiteral("click"));
        QTest::mouseClick(save, Qt::LeftButton);
        note(QStringLiteral("clicked"));
        server->signal(SIGCONT);
        QVERIFY2(second.shown(), qPrintable(kNoWait + QStringLiteral(" / ") + trace.join(u',')));
        QVERIFY(WaitForRequestThreads(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->boxes.isEmpty(), 30000);
        QCoreApplication::processEvents();
        QVERIFY2(prompt->texts() == QStringList{QStringLiteral("保存成功")},
                 qPrintable(prompt->texts().join(u'|') + QStringLiteral(" / ") + trace.join(u',')));
        QCOMPARE(value(QStringLiteral("select Memo from Orders where ID=1")), typed);
        QVERIFY(!clientroad::ShownWaitWindow());
    }

    // The add window's 确定 while the server is frozen: the waiting window shows, and the add
    // window takes no typing meanwhile; once the server resumes, the order is stored once and the
    // window closes with it, with no box left over.
    void addWindowWaitsAndStaysOpen()
    {
        Ending ending;
        CGridCtrl *grid = ordersGrid(&ending);
        QVERIFY2(grid, qPrintable(ending.failure));
        const QString tag = QStringLiteral("t%1").arg(++nextTag);
        ServerProcess *server = system->server.get();
        bool waitShown = false;
        bool untouched = false;
        int result = -1;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            auto *orderNo = window ? clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("ORDERNO")) : nullptr;
            if (!orderNo)
                return 0;
            retype(orderNo, tag);
            if (!server->signal(SIGSTOP))
                return 0;
            // While the add waits: typing into the window, as the window system delivers keys;
            // the server resumes after it.
            PostedStep resume([&, orderNo] {
                untouched = orderNo->text() == tag;
                server->signal(SIGCONT);
            });
            WhenWaitShows typing([&, orderNo] {
                QCoreApplication::postEvent(orderNo, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                                                   QStringLiteral("x")));
                QCoreApplication::postEvent(orderNo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier,
                                                                   QStringLiteral("x")));
                resume.post();
            });
            tell(window, MT_OK);
            server->signal(SIGCONT);
            waitShown = typing.shown();
            result = window->result();
            return result;
        });
        tell(grid, MT_ADD);
        QVERIFY2(waitShown, qPrintable(kNoWait));
        QVERIFY(untouched);
        QCOMPARE(result, int(platform::IDOK));
        QCOMPARE(count(QStringLiteral("select count(*) from Orders where OrderNo='%1'").arg(tag)), 1);
        QVERIFY(WaitForRequestThreads(30000));
        QCoreApplication::processEvents();
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // The server ran the write and its reply is held back; the user ends the wait with 取消. The
    // outcome is unknown and the box says so (never "failed"); the grid reads its rows again and
    // shows what is stored, the add window and the card keep what was typed.
    void cancelledWaitIsUnknown_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("collection add") << int(CollectionAdd);
        QTest::newRow("card save") << int(CardSave);
        QTest::newRow("grid delete") << int(GridDelete);
        QTest::newRow("button statement") << int(ButtonStatement);
        QTest::newRow("button in the background") << int(ButtonInBackground);
        QTest::newRow("design save") << int(DesignSave);
    }

    void cancelledWaitIsUnknown()
    {
        QFETCH(int, road);
        const QString tag = QStringLiteral("t%1").arg(++nextTag);
        // 取消, once the server has answered and the waiting window shows.
        bool cancelled = false;
        QTimer canceller;
        canceller.setInterval(20);
        connect(&canceller, &QTimer::timeout, this, [&] {
            ReplyWaitWindow *wait = clientroad::ShownWaitWindow();
            if (cancelled || !wait || !system->proxy->holding())
                return;
            cancelled = true;
            QTest::mouseClick(wait->findChild<QPushButton *>(QStringLiteral("2")), Qt::LeftButton);
        });
        canceller.start();
        const Ending ending = runRoad(road, tag, BreakingProxy::HeldReply);
        canceller.stop();
        QVERIFY2(ending.failure.isEmpty(), qPrintable(ending.failure));
        QVERIFY(cancelled);
        QCOMPARE(ending.stored, 1);
        QVERIFY(WaitForRequestThreads(30000));
        QCoreApplication::processEvents();
        const QStringList boxes = prompt->texts();
        const QString shown = boxes.join(u'|');
        QVERIFY2(!saysFailed(shown), qPrintable(shown));
        QVERIFY2(boxes.size() == 1 && boxes.first().contains(kUnknownWords)
                     && boxes.first().contains(ExchangeFailureText(kExchangeCancelled)),
                 qPrintable(shown));
    }

    // A button's statement, also one run in the background, and the designer's save while the
    // server is frozen: the waiting window shows, a second click on the button meanwhile is
    // dropped; once the server resumes, the work is done once and told once.
    void writesWaitForAFrozenServer_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("button statement") << int(ButtonStatement) << QStringList{kButtonDone};
        QTest::newRow("button in the background") << int(ButtonInBackground) << QStringList{};
        QTest::newRow("design save") << int(DesignSave) << QStringList{kDesignSaved};
    }

    void writesWaitForAFrozenServer()
    {
        QFETCH(int, road);
        QFETCH(QStringList, told);
        const QString tag = QStringLiteral("t%1").arg(++nextTag);
        ServerProcess *server = system->server.get();
        Ending ending;
        QPushButton *button = nullptr;
        CDlgFrame *designer = nullptr;
        if (road == DesignSave) {
            QVERIFY(clearDesignTime());
            designer = openDesigner(&ending);
            QVERIFY2(designer, qPrintable(ending.failure));
            designer->View()->Modified = 1;
        } else {
            button = buttonWithTag(road == ButtonInBackground, tag, &ending);
            QVERIFY2(button, qPrintable(ending.failure));
        }
        prompt->boxes.clear();
        QVERIFY(server->signal(SIGSTOP));
        // While the write waits: a second click comes as the window system's events do, and the
        // server resumes after it.
        PostedStep resume([server] { server->signal(SIGCONT); });
        WhenWaitShows second([&] {
            if (button)
                postClick(button);
            resume.post();
        });
        if (designer)
            designer->SaveAction()->trigger();
        else
            QTest::mouseClick(button, Qt::LeftButton);
        server->signal(SIGCONT);
        // What the write told instead of waiting, if anything, goes with the failure.
        QVERIFY2(second.shown(), qPrintable(kNoWait + QStringLiteral("; told: ") + prompt->texts().join(u'|')));
        QVERIFY(WaitForRequestThreads(30000));
        QCoreApplication::processEvents();
        if (designer) {
            QCOMPARE(designStored(), 1);
            QCOMPARE(designer->View()->Modified, 0);
            closeDesigner(designer);
        } else {
            QCOMPARE(count(QStringLiteral("select count(*) from hits where tag='%1'").arg(tag)), 1);
        }
        QCOMPARE(prompt->texts(), told);
        QVERIFY(!clientroad::ShownWaitWindow());
    }

    // The connection of every grid of a window breaks as the window loads them: one box says
    // so for the one action, and every grid shows its failure picture.
    void oneBoxForTheGridsOfOneWindow()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        system->proxy->arm(BreakingProxy::AfterRequest, [](const CSendData &request) {
            return request.Command == REQ_QUERY && request.Sql.contains(QLatin1String("Orders"));
        }, true);
        CSheetFormView *sheet = openTab(kGridsNode);
        QVERIFY(sheet);
        QList<CGridCtrl *> grids;
        for (int i = 0; i < kGrids; ++i)
            grids << clientroad::PanelControl<CGridCtrl>(sheet->Panel(), QStringLiteral("G%1").arg(i));
        QVERIFY2(!grids.contains(nullptr), qPrintable(prompt->texts().join(u'|')));
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(grids.cbegin(), grids.cend(), [](CGridCtrl *grid) { return grid->HasPicture(); }),
                                 30000);
        QVERIFY(WaitForRequestThreads(30000));
        QCoreApplication::processEvents();
        QVERIFY2(prompt->texts() == QStringList{ExchangeFailureText(kConnectionReset)}, qPrintable(prompt->texts().join(u'|')));
    }

    void cleanupTestCase()
    {
        if (frame) {
            prompt->answers.enqueue(platform::IDYES);
            frame->close();
            app.ExitInstance();
        }
        StopReconnecting();
        g_nNetSign = 0;
        systems.clear();
    }
};

QTEST_MAIN(TestLostRepliesNetwork)
#include "tst_lostreplies_network.moc"
