// What a department sees and may do on the stand-alone client (an "Access" system database): the
// module tree shows a user without the design right only the modules his department was granted,
// with the folders on their way, and opens them as his menu does; the administrator sees every
// node, and a node he makes is his department's at once. The SQL command window and 系统设置
// refuse such a user what the application server refuses him, and what the server lets him write
// he still writes.
#include "admin/CAdvancedPowerFrm.h"
#include "admin/CAdvancedPowerView.h"
#include "admin/CPowerManage.h"
#include "controls/CTreeCtr.h"
#include "data/KeyValueItems.h"
#include "data/SmsServiceStarter.h"
#include "foundation/ControlKinds.h"
#include "reminders/CBallonWnd.h"
#include "shell/ReminderManager.h"
#include "tests/app/DepartmentRights.h"

#include <QCheckBox>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
// Where the control of a window of controlRightsOnEveryKind lies.
const QRect kControlRect(20, 20, 160, 80);

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestDepartmentRights : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // The rows of a statement on the client's own database.
    QStringList rows(const QString &sql)
    {
        const ConnectionUse use = frame->DataGateway().UseConnection();
        return departmentrights::TextRows(*use, sql);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        const QString seeded = clientroad::SeedDatabase(kConnection, departmentrights::Seed());
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        // 群发短信 queues its messages for a modem service taken as running.
        frame->DataGateway().DataService().SmsStarter().SetControl({[](const QString &) { return true; }, {}, {}});
    }

    void moduleTree_data() { departmentrights::AddTreeRows(); }
    void moduleTree()
    {
        departmentrights::CheckTreeRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    // What a clerk's module tree shows after his login, with 销售 opened: his modules and the
    // folders on their way, nothing else (the documentation's picture of it is taken here when
    // pictures are asked for).
    void clerkTreeAsShown()
    {
        QVERIFY(departmentrights::LogInAs(frame, departmentrights::kClerk));
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(6), 30000);
        QTest::mouseClick(view->FindNodeButton(6), Qt::LeftButton);
        QStringList shown;
        for (const CStaticBtn *button : std::as_const(view->NodeButtons))
            if (button->isVisible())
                shown << button->text();
        QCOMPARE(shown, QStringList({"新管理系统", "商品管理", "仓库", "盘点", "销售", "销售单", "控件权限"}));
        QVERIFY(clientroad::SaveScreenshot(view, QStringLiteral("module-tree-clerk.png"), 200));
    }

    void openWindowButton_data() { departmentrights::AddOpenButtonRows(); }
    void openWindowButton() { departmentrights::CheckOpenButtonRow(frame, *prompt); }

    // A navigation panel's picture opens a node as the button does.
    void openWindowPicture_data() { departmentrights::AddOpenButtonRows(); }
    void openWindowPicture() { departmentrights::CheckPictureRow(frame, *prompt); }

    void statementButtons_data() { departmentrights::AddStatementButtonRows(); }
    void statementButtons()
    {
        departmentrights::CheckStatementButtonRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    // Every road to a control a right hid, disabled or restricted, and the rights of the window
    // on the spreadsheet import: nothing runs, writes or is exported that the rule forbids.
    void controlRightsOnEveryRoad_data() { departmentrights::AddRoadRows(); }
    void controlRightsOnEveryRoad()
    {
        departmentrights::CheckRoadRow(frame, *prompt, [this](const QString &sql) { return rows(sql); },
                                       QStringLiteral("read-only-refused.png"));
    }

    // 导出Word hands out no row of a grid a right hid or disabled.
    void wordFromGrids_data() { departmentrights::AddWordRows(); }
    void wordFromGrids() { departmentrights::CheckWordRow(frame, *prompt); }

    // The data service refuses the record requests of a window opened read-only.
    void markedRecordRequests_data() { departmentrights::AddMarkedRequestRows(); }
    void markedRecordRequests()
    {
        departmentrights::CheckMarkedRequestRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    void detailDeleteNotMarked()
    {
        departmentrights::CheckDetailDeleteNotMarked(frame, [this](const QString &sql) { return rows(sql); });
    }

    void panelSaveRefusedOnce()
    {
        departmentrights::CheckPanelSaveRefusal(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    // 权限管理 → 柜台 → a window → 高级设置: a click on a control of any kind (where the pointer
    // is, delivered as the window system delivers it) picks it, 控件隐藏 stores the rule under its
    // name, and the clerk opening the window does not see the control. A control without a name
    // is picked but offered no rule, and none is stored.
    void controlRightsOnEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("click"); // in the window
        const QPoint middle = kControlRect.center();
        const QList<QPair<int, const char *>> kinds = {
            {CK_STATIC, "label"},         {CK_EDIT, "edit"},           {CK_RICHEDIT, "multi-line text"},
            {CK_CHECK, "check box"},      {CK_LISTBOX, "drop-down"},   {CK_DATETIME, "date"},
            {CK_GRID, "grid"},            {CK_PICTURE, "picture"},     {CK_OLE, "attachment"},
            {CK_RADIO, "radio button"},   {CK_BUTTON, "button"},       {CK_CHART, "chart"},
            {CK_CHECKLISTBOX, "checked list"}, {CK_TREE, "tree"},      {CK_LISTCTRL, "collection grid"},
            {CK_DITU, "map"},             {CK_ICONVIEW, "icon table"}, {CK_OBJECTHTML, "html page"},
            {CK_GRIDLIST, "pick list"},   {CK_PROGRESS, "progress"}};
        for (const auto &[kind, text] : kinds)
            QTest::newRow(text) << kind << QStringLiteral("C%1").arg(kind) << middle;
        QTest::newRow("group box, at its border") << int(CK_GROUP) << QStringLiteral("C2")
                                                  << QPoint(kControlRect.left() + 1, middle.y());
        QTest::newRow("button without a name") << int(CK_BUTTON) << QString() << middle;
    }
    void controlRightsOnEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QPoint, click);
        const int node = 100 + kind + (name.isEmpty() ? 50 : 0);
        const QString nodeName = QStringLiteral("控件窗口%1").arg(node);
        {
            auto window = design::Window(nodeName, 300, 200);
            auto control = kind == CK_GROUP ? design::GroupBox(name, 0, kControlRect)
                                            : design::Control(kind, name, kControlRect);
            if (kind == CK_BUTTON)
                control->Str2 = QStringLiteral("删除订单");
            window->Children.push_back(std::move(control));
            const ConnectionUse use = frame->DataGateway().UseConnection();
            QVERIFY(use->Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                                "values(%1,0,'%2',2,1)").arg(node).arg(nodeName)));
            QVERIFY(clientroad::StoreDesign(*use, node, *window));
            QVERIFY(use->Execute(QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,"
                                                "NodeType,NodeShow,ReadOnly,NoAdd,Nodelete) "
                                                "values('柜台','001',%1,0,'%2',2,1,0,0,0)").arg(node).arg(nodeName)));
        }
        QVERIFY(departmentrights::BeUser(frame, departmentrights::kAdministrator));
        QString failure = QStringLiteral("the rights manager did not open");
        QString picked;
        QRect tracker;
        bool hideOffered = false;
        prompt->boxes.clear();
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *manager = qobject_cast<CPowerManage *>(object);
            if (!manager)
                return 0;
            QTreeWidgetItem *counter = findItem(manager->GroupTree(), QStringLiteral("柜台"));
            QTreeWidgetItem *module = findItem(manager->ModuleTree(), nodeName);
            if (!counter || !module)
                return failure = QStringLiteral("no 柜台 or no module"), 0;
            manager->GroupTree()->setCurrentItem(counter);
            manager->ModuleTree()->setCurrentItem(module);
            manager->findChild<QPushButton *>(QStringLiteral("1007"))->click();
            auto *editor = manager->findChild<CAdvancedPowerFrm *>();
            if (!editor || !QTest::qWaitForWindowExposed(editor))
                return failure = QStringLiteral("no control rights editor"), 0;
            failure.clear();
            CAdvancedPowerView *view = editor->View();
            QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {},
                              view->Canvas()->mapTo(editor, click));
            picked = view->PickedName();
            tracker = view->TrackerRect();
            auto *hide = editor->findChild<QCheckBox *>(QStringLiteral("1020"));
            hideOffered = hide->isEnabled();
            hide->click(); // a box that is not offered takes no click
            if (kind == CK_BUTTON && !name.isEmpty()
                && !clientroad::ScreenshotPath(QStringLiteral("control-rights-button.png")).isEmpty()) {
                editor->showNormal();
                editor->resize(720, 330);
                clientroad::SaveScreenshot(editor, QStringLiteral("control-rights-button.png"), 200);
            }
            editor->findChild<QPushButton *>(QStringLiteral("1002"))->click();
            prompt->answers.enqueue(platform::IDYES);
            manager->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return manager->result();
        });
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_USER_RIGHTS));
        prompt->dialogs.clear();
        prompt->answers.clear();
        QVERIFY2(failure.isEmpty(), qPrintable(failure + u' ' + prompt->texts().join(u'/')));
        QCOMPARE(picked, name);
        QCOMPARE(tracker.topLeft(), kControlRect.topLeft());
        QCOMPARE(hideOffered, !name.isEmpty());
        const QString rule = name.isEmpty()
            ? QString()
            : QStringLiteral("<Data><CTRL Name=\"%1\" ReadOnly=\"0\" NoAdd=\"0\" NoDelete=\"0\" Disabled=\"0\" "
                             "Hide=\"1\"></CTRL></Data>").arg(name);
        QCOMPARE(rows(QStringLiteral("select CtrlSet from UserFuction where GroupLevel='001' and ID=%1").arg(node)),
                 QStringList{rule});

        // The clerk opens the window from his module tree.
        QVERIFY(departmentrights::BeUser(frame, departmentrights::kClerk));
        CLumoView *tree = clientroad::NavigationView(frame);
        QVERIFY(tree);
        QTRY_VERIFY_WITH_TIMEOUT(tree->FindNodeButton(node), 30000);
        int shown = -1;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            if (auto *window = qobject_cast<CMyLog *>(dialog); window && !window->Panel().AllControls.isEmpty()) {
                QWidget *control = window->Panel().AllControls.first().control;
                shown = control && control->isVisibleTo(window) ? 1 : 0;
            }
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(tree->FindNodeButton(node), Qt::LeftButton);
        prompt->dialogs.clear();
        QCOMPARE(shown, name.isEmpty() ? 1 : 0);
    }

    void withoutTheDesignRight_data() { departmentrights::AddRefusalRows(); }
    void withoutTheDesignRight()
    {
        departmentrights::CheckRefusalRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    // On the same connection the requests the server also lets such a session write with full
    // rights keep working: its department's reminder parameters, a grid's column widths in a window
    // granted to it, a record whose stored trigger writes the log; another reminder column, a grid
    // of a window not granted and another design slot stay refused.
    void writesTheServerAlsoAllows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("ctrlName");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("value");
        const QString reminder = QStringLiteral("select Parameter || '/' || SQLText from Auto where TransactionName='提醒'");
        const QString layout = QStringLiteral("<ITEM><ITEM WIDTH=\"80\">Name</ITEM></ITEM>");
        QTest::newRow("reminder parameters")
            << int(REQ_EDIT_AUTO) << 2 << QString()
            << KeyValueDocument({{QStringLiteral("Parameter"), QStringLiteral("<a>5</a>")}}) << 1 << reminder
            << QStringLiteral("<a>5</a>/select 1");
        QTest::newRow("another reminder column")
            << int(REQ_EDIT_AUTO) << 2 << QString()
            << KeyValueDocument({{QStringLiteral("SQLText"), QStringLiteral("delete from Goods")}}) << 0
            << reminder << QStringLiteral("<a>5</a>/select 1");
        QTest::newRow("grid column widths") << int(REQ_GET_DESIGN_BY_PATH) << 1 << QStringLiteral("Grid0") << layout
                                            << 1 << QString() << QString();
        // 库存 is not the department's.
        QTest::newRow("grid of a window not granted") << int(REQ_GET_DESIGN_BY_PATH) << departmentrights::kStockNode
                                                      << QStringLiteral("Grid1") << layout << 0 << QString() << QString();
        QTest::newRow("another design slot") << int(REQ_GET_DESIGN_BY_PATH) << departmentrights::kStockNode
                                             << QStringLiteral("Label1") << layout << 0 << QString() << QString();
        QTest::newRow("a record whose trigger writes the log")
            << int(REQ_ADD_RECORD) << departmentrights::kStockNode << QStringLiteral("Grid1")
            << KeyValueDocument({{QStringLiteral("ID"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("笔")}})
            << 1 << QStringLiteral("select TheUser || ':' || Operate from Log") << QStringLiteral("clerk:add 笔");
    }
    void writesTheServerAlsoAllows()
    {
        QFETCH(int, code);
        QFETCH(int, param);
        QFETCH(QString, ctrlName);
        QFETCH(QString, contents);
        QFETCH(int, status);
        QFETCH(QString, query);
        QFETCH(QString, value);
        if (rows(QStringLiteral("select count(*) from Auto")) == QStringList{QStringLiteral("0")}) {
            const ConnectionUse use = frame->DataGateway().UseConnection();
            QVERIFY(use->Execute(QStringLiteral("insert into Auto(TransactionName,TransactionType,SQLText,Parameter) "
                                                "values('提醒',0,'select 1','')")));
        }
        QVERIFY(departmentrights::BeUser(frame, departmentrights::kClerk));
        CSendData request;
        request.Command = code;
        request.Param = param;
        request.CtrlName = ctrlName;
        request.Contents = contents;
        if (code == REQ_EDIT_AUTO)
            request.KeyValue = rows(QStringLiteral("select AutoID from Auto")).value(0);
        if (code == REQ_ADD_RECORD) {
            request.Sql = QStringLiteral("select * from Stock");
            request.TableName = QStringLiteral("Stock");
            request.KeyField = QStringLiteral("ID");
            request.RunTriggers = 1;
        }
        CGetData reply;
        QCOMPARE(SendRequest(reply, request), 1);
        QCOMPARE(reply.Status, status);
        if (!query.isEmpty())
            QCOMPARE(rows(query), QStringList{value});
    }

    // The clerk's reminders run under his refusals: a designer's reminder that would show the
    // administrator's password digest, and one that would give the clerk's department the design
    // right, show and change nothing for him; both still store their next start.
    void remindersRunUnderTheUsersRefusals()
    {
        {
            const ConnectionUse use = frame->DataGateway().UseConnection();
            QVERIFY(use->Execute(QStringLiteral("delete from Auto")));
            QVERIFY(use->Execute(QStringLiteral(
                "insert into Auto(TransactionName,TransactionType,TransactionTip,SQLText,RunCircle,Parameter) values"
                "('口令',0,'N=?Name','select TheOption as Name from UserList where UserName=''管理员''',1,''),"
                "('升级',0,'N=?Name','update UserOption set MayDesign=1 where GroupLevel=''001''',1,'')")));
        }
        QVERIFY(departmentrights::BeUser(frame, departmentrights::kClerk));
        ReminderManager *reminders = frame->Reminders();
        QVERIFY(reminders);
        reminders->StopAllTimers();
        frame->LoadAutoTransactions();
        reminders->StopAllTimers();
        // Both ran at once (they had no start time).
        QCOMPARE(rows(QStringLiteral("select count(*) from Auto where StartTime is not null")),
                 QStringList{QStringLiteral("2")});
        QCOMPARE(rows(QStringLiteral("select count(*) from UserOption where MayDesign<>0")),
                 QStringList{QStringLiteral("1")});
        const QString digest = CMd5Digest().HexDigest(QStringLiteral("619"));
        for (const CBallonWnd *balloon : frame->findChildren<CBallonWnd *>())
            for (QTreeWidgetItemIterator it(balloon->List()); *it; ++it)
                QVERIFY2(!(*it)->text(1).contains(digest), qPrintable((*it)->text(1)));
    }

    void cleanupTestCase()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
    }
};

QTEST_MAIN(TestDepartmentRights)
#include "tst_departmentrights.moc"
