// Report entries and height, node design copy, design slot update by path, data clearing and spreadsheet
// row import, on SQLite and PostgreSQL.
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"
#include "tests/data/service/HandlersFixture.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace handlers;

namespace {

// Receives the status texts the import sends to the main window.
class StatusWindow : public QObject {
public:
    // Kept in arrival order. importRows compares the complete list, so a missing, extra or
    // reordered text fails, while importCommitRefused looks at the last text alone.
    QStringList texts;
    // Reads the text out of a WM_SETRANGE message's wParam through TakeStartupText and reports the
    // event as handled. Other window messages and ordinary Qt events fall through to QObject.
    bool event(QEvent *e) override
    {
        if (platform::WindowMessage *message = platform::asWindowMessage(e)) {
            if (message->message() == WM_SETRANGE) {
                texts << TakeStartupText(message->wParam);
                return true;
            }
        }
        return QObject::event(e);
    }
};

// Sets the name and Kind and leaves the remaining fields as the constructor made them. Two designs
// built by the same calls therefore serialize to the same bytes, which the comparisons with
// ObjectToBytes depend on.
std::unique_ptr<CDlgFile1> control(const QString &name, int kind = 1)
{
    auto record = std::make_unique<CDlgFile1>();
    record->Str1 = name;
    record->Kind = kind;
    return record;
}

// A window with a tab page "页一" holding the grid "表格", and a grid "表格" of its own.
std::unique_ptr<CDlgFile1> windowDesign()
{
    auto root = control(QStringLiteral("窗口"), 0);
    auto page = control(QStringLiteral("页一"), 14);
    page->Children.push_back(control(QStringLiteral("表格"), 8));
    // The two grids share a name and differ in Str27, so designSlotByPath can tell which one a
    // path reached: "old" is to be replaced, "outer" has to survive.
    page->Children.back()->Str27 = QStringLiteral("old");
    // The page is filled before this move, because the pointer is null afterwards.
    root->Children.push_back(std::move(page));
    root->Children.push_back(control(QStringLiteral("表格"), 8));
    root->Children.back()->Str27 = QStringLiteral("outer");
    return root;
}

// A report page with one band. Str1 and Str2 come back in reportEntries as ROWLISTCTRL and
// ATTACHLISTCTRL, and Int7 is the value the height request replaces. Each call builds a fresh,
// equal object, so a test can alter its own copy and use it as the expected result.
std::unique_ptr<CDlgFile1> reportTemplate()
{
    auto page = std::make_unique<CDlgFile1>();
    page->Str1 = QStringLiteral("主表");
    page->Str2 = QStringLiteral("明细");
    page->Int5 = 1;
    page->Int6 = 210;
    page->Int7 = 290;
    page->Str3 = QStringLiteral("COM1");
    auto band = std::make_unique<CDlgFile1>();
    band->Int6 = 12;
    page->Children.push_back(std::move(band));
    return page;
}

// Writes the design into the ShowObject column of a row that must already exist, or NULL when the
// design is null. A failing QVERIFY in this void helper records the failure and leaves the helper,
// but the calling test runs on.
void storeDesign(CDbConnection &db, int id, const CDlgFile1 *design)
{
    CADORecordset rs(&db);
    QVERIFY(rs.OpenQuery(QStringLiteral("select * from model where ID=%1").arg(id)));
    rs.Edit();
    if (design)
        QVERIFY(rs.SetFieldObject(design, QStringLiteral("ShowObject")));
    else
        QVERIFY(rs.SetFieldNull(QStringLiteral("ShowObject")));
    QVERIFY(rs.Update());
}

// Reads the stored design back as an object of its own, separate from the one that was saved. The
// result is null when the query does not open, so a caller that dereferences it directly relies on
// the row holding a design.
std::unique_ptr<CDlgFile1> loadDesign(CDbConnection &db, int id)
{
    CADORecordset rs(&db);
    if (!rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=%1").arg(id)))
        return nullptr;
    return ObjectAs<CDlgFile1>(rs.GetFieldObject(QStringLiteral("ShowObject")));
}

} // namespace

class TestHandlersNodes : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    // Six nodes under known ids: window 2 has a design, report 3 below it has a template, and
    // report 4 below it has none. Nodes 5 and 6 have neither a design nor children. The tests
    // address nodes by these numbers, and seeding anew undoes what an earlier test did to the
    // table.
    void seed(CLocalDataService *svc)
    {
        CDbConnection &db = svc->Connection();
        QVERIFY(exec(db, QStringLiteral("delete from model")));
        QVERIFY(exec(db, QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values"
                                        "(1,0,'根',0,0),(2,1,'订单',2,1),(3,2,'订单表',4,0),"
                                        "(4,2,'空报表',4,0),(5,1,'空节点',1,0),(6,1,'无报表',2,0)")));
        storeDesign(db, 2, windowDesign().get());
        storeDesign(db, 3, reportTemplate().get());
    }

private slots:
    // Rows added here are global test data, so QtTest repeats the test functions for each of them
    // and combines them with a function's own rows, as in importRows.
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    void reportEntries()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CSendData r = request(REQ_GET_CHILD_PANELS);
        r.Param = 2;
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        // Nodes 3 and 4 are both reports below node 2, but node 4 has no template and gives no
        // row. The name comes from the node, the two list controls from Str1 and Str2 of the
        // template, and the element text is the node id.
        QCOMPARE(reply->DataXml, QStringLiteral("<Contents><ROW NODENAME=\"订单表\" ROWLISTCTRL=\"主表\" "
                                                "ATTACHLISTCTRL=\"明细\">3</ROW></Contents>"));
        // Node 6 has no report below it, which is status 0. That differs from the next case, where
        // a report exists but is empty.
        r.Param = 6;
        QCOMPARE(run(svc, r)->Status, 0);
        // Only an empty template below: no rows, still success.
        QVERIFY(exec(svc->Connection(), QStringLiteral("update model set ParentID=9 where ID=3")));
        r.Param = 2;
        reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->DataXml, QStringLiteral("<Contents/>"));

        // The single-node request takes the report's own id instead of its parent's. Node 2 is a
        // window, so it gives status 0 and no XML at all, not an empty Contents element.
        CSendData one = request(REQ_GET_PANEL);
        one.Param = 3;
        reply = run(svc, one);
        QCOMPARE(reply->Status, 1);
        QVERIFY(reply->DataXml.contains(QStringLiteral(">3</ROW>")));
        one.Param = 2;
        reply = run(svc, one);
        QCOMPARE(reply->Status, 0);
        QVERIFY(reply->DataXml.isEmpty());
    }

    // The page list itself is the report engine's (tests/report); the data layer keeps the height.
    void reportHeight()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CSendData height = request(REQ_SET_REPORT_HEIGHT);
        height.Param = 3;
        // The new height travels as text in CountSql and ends up in Int7 of the template,
        // replacing 290.
        height.CountSql = QStringLiteral("297");
        QCOMPARE(run(svc, height)->Status, 1);
        auto stored = loadDesign(svc->Connection(), 3);
        QVERIFY(stored);
        auto expected = reportTemplate();
        expected->Int7 = 297;
        // Comparing the serialized bytes of the complete design shows that the band and the other
        // page fields came through the load and save unchanged.
        QCOMPARE(ObjectToBytes(*stored), ObjectToBytes(*expected));
        // Node 4 has no stored design in which a height could be set.
        height.Param = 4;
        QCOMPARE(run(svc, height)->Status, 0);
    }

    void copyNodeDesign()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        CSendData r = request(REQ_SET_NODE_OBJECT);
        // Param is the target node and KeyValue the source node's id as text.
        r.Param = 5;
        r.KeyValue = QStringLiteral("3");
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        // RecordCount returns the source's NodeType, 4, which the target also takes over in place
        // of its former 1. ParentID and NodeName stay those of node 5.
        QCOMPARE(reply->RecordCount, 4);
        QCOMPARE(rows(db, QStringLiteral("select ParentID,NodeName,NodeType,ShowType from model where ID=5")),
                 QStringList{QStringLiteral("1|空节点|4|0")});
        QCOMPARE(ObjectToBytes(*loadDesign(db, 5)), ObjectToBytes(*reportTemplate()));

        // An empty source design, a bad source id, no target: nothing changes.
        r.Param = 6;
        r.KeyValue = QStringLiteral("4");
        QCOMPARE(run(svc, r)->Status, 0);
        // The text begins with the valid id 3, so this case fails if the service reads just the
        // leading number or puts the text into its SQL.
        r.KeyValue = QStringLiteral("3 or 1=1");
        QCOMPARE(run(svc, r)->Status, 0);
        QCOMPARE(rows(db, QStringLiteral("select NodeType from model where ID=6")), QStringList{QStringLiteral("2")});
        r.Param = 0;
        r.KeyValue = QStringLiteral("3");
        QCOMPARE(run(svc, r)->Status, 0);
    }

    void designSlotByPath()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // Despite its name the request writes: Contents replaces Str27 of the control that
        // CtrlName leads to, with the control names of the path joined by semicolons.
        CSendData r = request(REQ_GET_DESIGN_BY_PATH);
        r.Param = 2;
        r.CtrlName = QStringLiteral("页一;表格");
        r.Contents = QStringLiteral("select * from 订单");
        QCOMPARE(run(svc, r)->Status, 1);
        auto expected = windowDesign();
        // The path goes through the page to the nested grid. The grid of the same name directly
        // under the window must keep "outer", so matching on the last name alone would fail here.
        expected->Children.at(0)->Children.at(0)->Str27 = r.Contents;
        QCOMPARE(ObjectToBytes(*loadDesign(db, 2)), ObjectToBytes(*expected));

        // A path that leads nowhere still counts as success and leaves the stored design as it
        // was. Status 0 is for a node without a design, as node 5 shows below.
        r.CtrlName = QStringLiteral("没有;表格");
        r.Contents = QStringLiteral("x");
        QCOMPARE(run(svc, r)->Status, 1);
        QCOMPARE(ObjectToBytes(*loadDesign(db, 2)), ObjectToBytes(*expected));
        r.Param = 5; // no design
        QCOMPARE(run(svc, r)->Status, 0);
    }

    void clearDatabase()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // One table has a mixed-case name and one an upper-case name. Unquoted names are folded to
        // lower case by PostgreSQL and kept as written by SQLite, so the clearing has to cope with
        // both spellings.
        QVERIFY(exec(db, QStringLiteral("create table Orders(ID int, Name varchar(20))")));
        QVERIFY(exec(db, QStringLiteral("create table LINES(ID int)")));
        // A view appears in the catalogue beside the tables, but deleting from it would be an
        // error on either engine.
        QVERIFY(exec(db, QStringLiteral("create view OrderView as select * from Orders")));
        QVERIFY(exec(db, QStringLiteral("insert into Orders values(1,'a')")));
        QVERIFY(exec(db, QStringLiteral("insert into LINES values(1)")));
        // Report, UserList and model belong to the program itself and keep their rows, unlike the
        // two user tables. UserList is emptied first so that its expected count is exactly 1.
        QVERIFY(exec(db, QStringLiteral("insert into Report(Page) values(1)")));
        QVERIFY(exec(db, QStringLiteral("delete from UserList")));
        QVERIFY(exec(db, QStringLiteral("insert into UserList(UserName) values('u')")));
        CSendData r = request(REQ_CLEAR_DATABASE);
        QCOMPARE(run(svc, r)->Status, 1);
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from Orders")), QStringLiteral("0"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from LINES")), QStringLiteral("0"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from Report")), QStringLiteral("1"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from UserList")), QStringLiteral("1"));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from model")), QStringLiteral("6"));
        // The view goes first, since PostgreSQL refuses to drop a table that a view still depends
        // on.
        QVERIFY(exec(db, QStringLiteral("drop view OrderView")));
        QVERIFY(exec(db, QStringLiteral("drop table Orders")));
        QVERIFY(exec(db, QStringLiteral("drop table LINES")));
    }

    void importRows_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("texts");
        const QString field = QStringLiteral("<FIELD><COL>Name</COL><COL>Qty</COL><COL>Day</COL></FIELD>");
        // Cell texts are trimmed. The third row leaves Name out and gets the column default,
        // whereas the second has an empty Name cell and stores an empty string. The expected rows
        // are sorted by Qty with NULL counted as -1, hence the order -1, 2, 7 rather than document
        // order.
        QTest::newRow("three rows")
            << QStringLiteral("<X>%1<ROW><Name> 甲 </Name><Qty>2</Qty><Day>2026-01-02</Day></ROW>"
                              "<ROW><Name></Name><Qty></Qty><Day></Day></ROW>"
                              "<ROW><Qty> 7 </Qty></ROW></X>").arg(field)
            // The empty number cell stays NULL.
            << 1 << QStringList{QStringLiteral("|NULL|"), QStringLiteral("甲|2|2026-01-02 00:00:00"),
                                QStringLiteral("默认|7|")}
            // The count is told for the first row and then paced; the total comes at the end.
            << QStringList{QStringLiteral("成功导入第0行"), QStringLiteral("成功导入第3行")};
        QTest::newRow("no rows") << QStringLiteral("<X>%1</X>").arg(field) << 0 << QStringList{}
                                 << QStringList{QStringLiteral("导入失败，数据回滚")};
        // The repeated name breaks the unique constraint at row 1, counted from zero. Row 0 had
        // already been inserted and announced, yet nothing is stored, because the import is one
        // transaction.
        QTest::newRow("second row fails")
            << QStringLiteral("<X>%1<ROW><Name>甲</Name></ROW><ROW><Name>甲</Name></ROW></X>").arg(field)
            << 0 << QStringList{}
            << QStringList{QStringLiteral("成功导入第0行"), QStringLiteral("导入第1行失败"),
                           QStringLiteral("导入失败，数据回滚")};
        // Without columns or well-formed XML the import gives up before it sends a status text, so
        // not even the rollback text is expected.
        QTest::newRow("no columns") << QStringLiteral("<X><FIELD/><ROW><Name>甲</Name></ROW></X>") << 0
                                    << QStringList{} << QStringList{};
        QTest::newRow("not xml") << QStringLiteral("<X><FIELD>") << 0 << QStringList{} << QStringList{};
    }
    void importRows()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, document);
        QFETCH(int, status);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, texts);
        CDbConnection &db = svc->Connection();
        // Removes a table left behind by a data row that failed before its final drop. The result
        // is ignored because normally there is no such table.
        exec(db, QStringLiteral("drop table ImportTarget"));
        QVERIFY(exec(db, QStringLiteral("create table ImportTarget(Name varchar(20) default '默认' unique,"
                                        "Qty int, Day timestamp)")));
        StatusWindow window;
        startupTextTargets().mainWindow = &window;
        CSendData r = request(REQ_IMPORT_ROWS);
        r.TableName = QStringLiteral("ImportTarget");
        r.Contents = document;
        auto reply = run(svc, r);
        // The global pointer must not outlive the local window. It is cleared before the
        // comparisons, since a failing QCOMPARE returns from the function at once.
        startupTextTargets().mainWindow = nullptr;
        QCOMPARE(reply->Status, status);
        QCOMPARE(window.texts, texts);
        // Of the failing rows this picks "second row fails", the one with more than one text,
        // where the database itself gave an error to pass on.
        if (status == 0 && !texts.isEmpty() && texts.size() > 1)
            QVERIFY(!reply->Message.isEmpty());
        // Qty is turned into text with NULL spelled out, so a NULL number can be told from an
        // empty or zero one.
        QCOMPARE(rows(db, QStringLiteral("select Name, coalesce(cast(Qty as varchar(10)), 'NULL') as Q, Day "
                                         "from ImportTarget order by coalesce(Qty, -1)")),
                 stored);
        QVERIFY(exec(db, QStringLiteral("drop table ImportTarget")));
    }

    // A refused commit (a deferred foreign key) is a failed import with the database's message:
    // nothing of it stays.
    void importCommitRefused()
    {
        SERVICE_OR_SKIP(m_db, svc);
        const bool sqlite = !m_db.isPostgres(engine);
        CDbConnection &db = svc->Connection();
        // The child table is dropped before the parent it references, here and at the end.
        QVERIFY(exec(db, QStringLiteral("drop table if exists ImportChild")));
        QVERIFY(exec(db, QStringLiteral("drop table if exists ImportParent")));
        QVERIFY(exec(db, QStringLiteral("create table ImportParent(ID int primary key)")));
        // Deferring the constraint lets the insert of ParentID 999 succeed although no such parent
        // exists. The check runs at commit, which is the step this test wants to fail.
        QVERIFY(exec(db, QStringLiteral("create table ImportChild(Name varchar(20), ParentID int "
                                        "references ImportParent(ID) deferrable initially deferred)")));
        // SQLite leaves foreign keys unchecked unless this is switched on for the connection, and
        // it ignores the switch inside a transaction. It is switched off again before the checks,
        // so an early return cannot leave it on for later tests.
        if (sqlite)
            QVERIFY(exec(db, QStringLiteral("PRAGMA foreign_keys=ON")));
        StatusWindow window;
        startupTextTargets().mainWindow = &window;
        CSendData r = request(REQ_IMPORT_ROWS);
        r.TableName = QStringLiteral("ImportChild");
        r.Contents = QStringLiteral("<X><FIELD><COL>Name</COL><COL>ParentID</COL></FIELD>"
                                    "<ROW><Name>甲</Name><ParentID>999</ParentID></ROW></X>");
        auto reply = run(svc, r);
        startupTextTargets().mainWindow = nullptr;
        if (sqlite)
            QVERIFY(exec(db, QStringLiteral("PRAGMA foreign_keys=OFF")));
        QCOMPARE(reply->Status, 0);
        // SQLite writes the words in capitals and PostgreSQL in lower case.
        QVERIFY2(reply->Message.contains(QLatin1String("foreign key"), Qt::CaseInsensitive),
                 qPrintable(reply->Message));
        // The success text for row 0 may come first, because the row itself went in.
        QCOMPARE(window.texts.last(), QStringLiteral("导入失败，数据回滚"));
        QCOMPARE(rows(db, QStringLiteral("select Name from ImportChild")), QStringList{});
        QVERIFY(exec(db, QStringLiteral("drop table ImportChild")));
        QVERIFY(exec(db, QStringLiteral("drop table ImportParent")));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHandlersNodes)
#include "tst_handlers_nodes.moc"
