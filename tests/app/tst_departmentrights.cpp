// What a department sees and may do on the stand-alone client (an "Access" system database): the
// module tree shows a user without the design right only the modules his department was granted,
// with the folders on their way, and opens them as his menu does; the administrator sees every
// node, and a node he makes is his department's at once. The SQL command window and 系统设置
// refuse such a user what the application server refuses him, and what the server lets him write
// he still writes.
#include "data/KeyValueItems.h"
#include "reminders/CBallonWnd.h"
#include "shell/ReminderManager.h"
#include "tests/app/DepartmentRights.h"

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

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
    }

    void moduleTree_data() { departmentrights::AddTreeRows(); }
    void moduleTree()
    {
        departmentrights::CheckTreeRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    // The picture of what a clerk's module tree shows: his modules and the folders on their way.
    void clerkTreePicture()
    {
        if (clientroad::ScreenshotPath(QStringLiteral("module-tree-clerk.png")).isEmpty())
            QSKIP("no pictures asked for");
        QVERIFY(departmentrights::BeUser(frame, departmentrights::kClerk));
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        QTest::mouseClick(view->FindNodeButton(6), Qt::LeftButton);
        QVERIFY(clientroad::SaveScreenshot(view, QStringLiteral("module-tree-clerk.png"), 200));
    }

    void openWindowButton_data() { departmentrights::AddOpenButtonRows(); }
    void openWindowButton() { departmentrights::CheckOpenButtonRow(frame, *prompt); }

    void statementButtons_data() { departmentrights::AddStatementButtonRows(); }
    void statementButtons()
    {
        departmentrights::CheckStatementButtonRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    void panelSaveRefusedOnce()
    {
        departmentrights::CheckPanelSaveRefusal(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    void withoutTheDesignRight_data() { departmentrights::AddRefusalRows(); }
    void withoutTheDesignRight()
    {
        departmentrights::CheckRefusalRow(frame, *prompt, [this](const QString &sql) { return rows(sql); });
    }

    // On the same connection the requests the server also lets such a session write with full
    // rights keep working: its department's reminder parameters, a grid's column widths, a record
    // whose stored trigger writes the log; another reminder column and another design slot stay
    // refused.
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
        QTest::newRow("grid column widths") << int(REQ_GET_DESIGN_BY_PATH) << departmentrights::kStockNode
                                            << QStringLiteral("Grid1") << layout << 1 << QString() << QString();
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
