// The login window's two requests on a seeded system database, on SQLite and PostgreSQL.
#include "data/CLocalDataService.h"
#include "tests/data/service/ServiceDb.h"

#include <QDate>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The tests hash nothing: seed writes these texts into the user rows and login sends one of them
// back as KeyValue. The two must differ, because the wrong digest case sends the sales user's name
// with the administrator's text and expects a refusal. The user without a department shares the
// sales text, so that login fails for its department and not for its password.
const QString kAdminDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kSalesDigest = QStringLiteral("fedcba9876543210fedcba9876543210");

// One child element of the totals document: its KEY attribute and its text, so a test can check
// names and values separately while keeping their order.
struct Item {
    QString key;
    QString text;
};

// Walks the direct children of the root in document order. An empty or unreadable document gives
// an empty list and no error, so a test sees the failure as missing keys.
QList<Item> items(const QString &document)
{
    QList<Item> out;
    QXmlStreamReader reader(document);
    // Enters the root element. Without this step the loop would take the root itself as the first
    // item.
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        Item item;
        // The attribute has to be read before the text: readElementText moves the reader on to the
        // end tag, where the attributes of the start tag are gone.
        item.key = reader.attributes().value(QStringLiteral("KEY")).toString();
        item.text = reader.readElementText();
        out.append(item);
    }
    return out;
}

// The rows of a DATA document as lists of cell texts, and the ROW count.
QList<QStringList> rows(const QString &document)
{
    QList<QStringList> out;
    QXmlStreamReader reader(document);
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        // The column descriptions sit beside the rows and have children of their own. They must be
        // skipped whole, otherwise the outer loop would step into them and stop at their end tag
        // before it reached a row.
        if (reader.name() != QLatin1String("ROW")) {
            reader.skipCurrentElement();
            continue;
        }
        QStringList cells;
        // Ends at the closing tag of the row, which leaves the reader where the outer loop can
        // find the next one. Cell names are dropped, so callers address a cell by its column
        // position.
        while (reader.readNextStartElement())
            cells.append(reader.readElementText());
        out.append(cells);
    }
    return out;
}

// Runs a setup statement and reports the engine's error together with the SQL. QVERIFY2 returns
// from this helper alone: the failure is recorded, but the calling test goes on with its next
// line.
void exec(CLocalDataService *svc, const QString &sql)
{
    QVERIFY2(svc->Connection().Execute(sql), qPrintable(svc->Connection().GetLastError() + sql));
}

} // namespace

// Each test runs once per engine row and seeds the database again before it acts, so it depends
// neither on the order of the tests nor on what an earlier one renamed, deleted or updated in the
// seeded tables.
class TestServiceLogin : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    // Brings the system tables to one known state: a sales department, an administrator, a user
    // whose department is missing, one System row, four nodes and the rights of two departments.
    // The expected values of the tests below are read off these rows.
    void seed(CLocalDataService *svc)
    {
        // The databases outlive a single test, so rows of the previous one are removed first.
        // Otherwise the inserts below would add duplicates and the row counts would grow from test
        // to test.
        for (const char *table : {"UserList", "UserOption", "System", "UserFuction", "model"})
            exec(svc, QStringLiteral("delete from %1").arg(QLatin1String(table)));
        exec(svc, SeedDepartmentStatement());
        exec(svc, QStringLiteral("Insert Into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign,"
                                 "AutoSet,NavigateName) Values('销售部','0001','00',0,'a;b','销售导航')"));
        // The seed function is given SQL literals, not bare values, which is why the quotes are
        // part of each argument and are put around the digest here.
        exec(svc, SeedUserStatement(QStringLiteral("'管理员'"), QStringLiteral("'00'"),
                                    u'\'' + kAdminDigest + u'\''));
        exec(svc, SeedUserStatement(QStringLiteral("'张三'"), QStringLiteral("'0001'"),
                                    u'\'' + kSalesDigest + u'\''));
        // Level 0009 gets no UserOption row here. The name and digest of this user match, so its
        // login passes that check and is refused at the department, with a message.
        exec(svc, SeedUserStatement(QStringLiteral("'无部门'"), QStringLiteral("'0009'"),
                                    u'\'' + kSalesDigest + u'\''));
        exec(svc, QStringLiteral("Insert into System(MainWndCaption,LastTime,IsLevel) "
                                 "values('新管理系统','2026-01-02 03:04:05',1)"));
        // Nodes 3 and 4 have NodeType 5 and no row in UserFuction. The rights tests expect them
        // for every department all the same, which shows that they come from this table.
        exec(svc, QStringLiteral("Insert into model(ID,ParentID,NodeName,NodeType,ShowType) values"
                                 "(1,0,'根',0,0),(2,1,'订单',2,1),(3,1,'隐藏甲',5,0),(4,2,'隐藏乙',5,0)"));
        // The two departments hold rights for the same nodes 1 and 2 and differ in NodeShow: 1 for
        // sales, 0 for the administrator. That difference is what removes both nodes from the
        // administrator's tree.
        exec(svc, QStringLiteral("Insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,"
                                 "NodeType,NodeShow,ReadOnly,NoAdd,Nodelete,CtrlSet) values"
                                 "('销售部','0001',1,0,'根',0,1,0,0,0,''),"
                                 "('销售部','0001',2,1,'订单',2,1,1,0,1,'<c/>'),"
                                 "('管理员部门','00',1,0,'根',0,0,0,0,0,''),"
                                 "('管理员部门','00',2,1,'订单',2,0,0,0,0,'')"));
    }

    // Sends a login through the dispatcher, with the name in CtrlName and the digest in KeyValue.
    // The session context is empty, since nobody is logged in at this point. The reply is returned
    // unchecked, so refusals can use the same helper.
    std::unique_ptr<CGetData> login(CLocalDataService *svc, const QString &user, const QString &digest)
    {
        CSendData request;
        request.Command = REQ_LOGIN;
        request.CtrlName = user;
        request.KeyValue = digest;
        return svc->ExecuteRequest(&request, SessionContext());
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    // Runs once after the last test and not between tests, so the open databases are reused by all
    // of them.
    void cleanupTestCase() { m_db.reset(); }

    // Takes the user list through three states of the table: filled, empty and absent. An empty
    // table is a success that still describes its column; an absent one is a failure with a
    // message.
    void listUsers()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CSendData request;
        request.Command = REQ_LIST_USERS;
        auto reply = svc->ExecuteRequest(&request, SessionContext());
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->ServerDate, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(reply->DataXml.contains(QStringLiteral(">USERNAME</COL>")));
        QList<QStringList> names = rows(reply->DataXml);
        // The test asks for no particular order from the engine and sorts the rows itself. QString
        // compares by code unit, which gives the order 张, 无, 管 used in the expected list.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QList<QStringList>{{QStringLiteral("张三")}, {QStringLiteral("无部门")},
                                           {QStringLiteral("管理员")}}));

        // With no users left the reply must keep Status 1 and the USERNAME column, so the window
        // can tell an empty list from a failed request.
        exec(svc, QStringLiteral("delete from UserList"));
        reply = svc->ExecuteRequest(&request, SessionContext());
        QCOMPARE(reply->Status, 1);
        QVERIFY(reply->DataXml.contains(QStringLiteral(">USERNAME</COL>")));
        QVERIFY(rows(reply->DataXml).isEmpty());

        // Renaming the table makes the query fail without losing its structure. The name is put
        // back before the reply is checked, because a failing QCOMPARE leaves the test at once and
        // later tests would then miss the table.
        exec(svc, QStringLiteral("alter table UserList rename to UserList2"));
        reply = svc->ExecuteRequest(&request, SessionContext());
        exec(svc, QStringLiteral("alter table UserList2 rename to UserList"));
        QCOMPARE(reply->Status, 0);
        QVERIFY(reply->Message.startsWith(QStringLiteral("CADORecordset Error")));
    }

    // Checks the session values that a successful login returns in TotalsXml, including their
    // order. Keys and texts are compared as two lists, so a renamed key and a wrong value show up
    // as different failures.
    void loginSessionValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        auto reply = login(svc, QStringLiteral("张三"), kSalesDigest);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->Message, QString());
        // A true bit column reads 1 on both engines.
        const QString yes = QStringLiteral("1");
        const QList<Item> values = items(reply->TotalsXml);
        QStringList keys, texts;
        for (const Item &item : values) {
            keys << item.key;
            texts << item.text;
        }
        QCOMPARE(keys, (QStringList{"MAYDESIGN", "GROUPLEVEL", "PARENTLEVEL", "AUTOSET", "NAVIGATENAME",
                                    "GROUPNAME", "LASTTIME", "MAINWNDCAPTION", "ISLEVEL", "SQLVERSION"}));
        // The first six values come from the department row, the next three from the System row.
        // The last one depends on the engine: 1 on PostgreSQL and 0 on SQLite.
        QCOMPARE(texts, (QStringList{"0", "0001", "00", "a;b", QStringLiteral("销售导航"),
                                     QStringLiteral("销售部"), "2026-01-02 03:04:05",
                                     QStringLiteral("新管理系统"), yes,
                                     m_db.isPostgres(engine) ? "1" : "0"}));
        QCOMPARE(reply->Token, -1);
    }

    // Checks which nodes a login returns and with what rights: the department's visible nodes
    // joined with the hidden operation windows. The order is left to loginRightsTreeInIdOrder.
    void loginRightsTree()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        auto reply = login(svc, QStringLiteral("张三"), kSalesDigest);
        QCOMPARE(reply->Status, 1);
        QVERIFY(reply->DataXml.contains(QStringLiteral(
            ">ID</COL>")));
        // Column names are collected from the COL elements at any depth. Their order matters,
        // because rows drops the names and the checks below rely on positions such as 3 for
        // NODETYPE.
        QStringList columns;
        QXmlStreamReader reader(reply->DataXml);
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("COL"))
                columns << reader.readElementText();
        QCOMPARE(columns, (QStringList{"ID", "PARENTID", "NODENAME", "NODETYPE", "NODESHOW", "READONLY",
                                       "NOADD", "NODELETE", "CTRLSET", "SHOWTYPE"}));
        QList<QStringList> tree = rows(reply->DataXml);
        // Sorts by the number in the first cell. Compared as text, an id 10 would come before 2.
        std::sort(tree.begin(), tree.end(), [](const QStringList &a, const QStringList &b) {
            return a.first().toInt() < b.first().toInt();
        });
        // The union's columns take the first half's types: bit on SQLite, integer on PostgreSQL;
        // a yes reads 1 either way.
        const QString yes = QStringLiteral("1");
        // Rows 1 and 2 carry the rights stored for the department, with SHOWTYPE 0 and 1 as in the
        // model table. Rows 3 and 4 have no stored rights: the yes/no cells read 1 and CTRLSET is
        // empty, and SHOWTYPE is 1 although the model table holds 0 for them.
        QCOMPARE(tree, (QList<QStringList>{
                           {"1", "0", QStringLiteral("根"), "0", yes, "0", "0", "0", "", "0"},
                           {"2", "1", QStringLiteral("订单"), "2", yes, yes, "0", yes, "<c/>", "1"},
                           {"3", "1", QStringLiteral("隐藏甲"), "5", yes, yes, yes, yes, "", "1"},
                           {"4", "2", QStringLiteral("隐藏乙"), "5", yes, yes, yes, yes, "", "1"}}));

        // A department that sees no node still gets every hidden operation window.
        reply = login(svc, QStringLiteral("管理员"), kAdminDigest);
        QCOMPARE(reply->Status, 1);
        tree = rows(reply->DataXml);
        // The administrator's rows for nodes 1 and 2 have NodeShow 0 and drop out, which leaves
        // nodes 3 and 4.
        QCOMPARE(tree.size(), 2);
        for (const QStringList &row : tree)
            QCOMPARE(row.at(3), QStringLiteral("5"));
    }

    // The rights tree comes in the order of the node ids whatever was saved since (rows written
    // again move elsewhere in an engine's table), a department's own row of a hidden operation
    // window before the one every department gets.
    void loginRightsTreeInIdOrder()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        // Gives the department its own row for hidden node 3. Its CtrlSet marks it, since the row
        // that every department gets for the same node has an empty one; without the mark the two
        // could not be told apart in the result.
        exec(svc, QStringLiteral("Insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                                 "NodeShow,ReadOnly,NoAdd,Nodelete,CtrlSet) values"
                                 "('销售部','0001',3,1,'隐藏甲',5,1,0,0,0,'<own/>')"));
        // Saved again: a design, the department's rights of the first node written anew.
        exec(svc, QStringLiteral("update model set ShowType=1 where ID=1"));
        exec(svc, QStringLiteral("update model set ShowType=0 where ID=2"));
        exec(svc, QStringLiteral("delete from UserFuction where GroupLevel='0001' and ID=1"));
        exec(svc, QStringLiteral("Insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                                 "NodeShow,ReadOnly,NoAdd,Nodelete,CtrlSet) values"
                                 "('销售部','0001',1,0,'根',0,1,0,0,0,'')"));
        exec(svc, QStringLiteral("update UserFuction set CtrlSet='<c/>' where GroupLevel='0001' and ID=2"));
        auto reply = login(svc, QStringLiteral("张三"), kSalesDigest);
        QCOMPARE(reply->Status, 1);
        QStringList order;
        // Joins the id with cell 8, which is CTRLSET. The expected pair 3:<own/> and then 3: shows
        // both rows of node 3 with the department's own row first.
        for (const QStringList &row : rows(reply->DataXml))
            order << row.at(0) + u':' + row.at(8);
        QCOMPARE(order, (QStringList{"1:", "2:<c/>", "3:<own/>", "3:", "4:"}));
    }

    void loginRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("digest");
        // A wrong name or password is answered without a message (the login window says so); a
        // user whose department row is missing is told that.
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong digest") << QStringLiteral("张三") << kAdminDigest << QString();
        QTest::newRow("unknown user") << QStringLiteral("李四") << kSalesDigest << QString();
        // If the name were pasted into the SQL as it is, the quote would end the literal and the
        // dashes would cut off the digest condition, and the administrator's row would match any
        // digest.
        QTest::newRow("quote and comment in the name") << QStringLiteral("管理员'--") << QStringLiteral("x") << QString();
        // Pasted unquoted, both texts would turn the condition into one that holds for each row.
        // The expected refusal shows that they are compared as plain values.
        QTest::newRow("always-true condition") << QStringLiteral("x' or '1'='1") << QStringLiteral("' or '1'='1")
                                               << QString();
        // Name and digest are right here, so this case gets further than the others. The message
        // names the missing department code, 0009.
        QTest::newRow("no department row") << QStringLiteral("无部门") << kSalesDigest
                                           << QStringLiteral("用户无部门所属的部门(编码0009)不存在,不能登录");
    }
    void loginRefused()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, user);
        QFETCH(QString, digest);
        QFETCH(QString, message);
        seed(svc);
        // Forgets errors left by earlier statements. The check at the end then speaks for this
        // login alone: an empty error text means the refusal came from comparing values and not
        // from a broken statement.
        svc->Connection().ClearLastError();
        auto reply = login(svc, user, digest);
        QCOMPARE(reply->Status, 0);
        QCOMPARE(reply->Message, message);
        QCOMPARE(reply->DataXml, QString());
        QCOMPARE(svc->Connection().GetLastError(), QString());
    }

    // Without a System row the login still succeeds. LASTTIME, MAINWNDCAPTION and ISLEVEL are left
    // out instead of being sent empty, while SQLVERSION stays because it does not come from that
    // row.
    void loginWithEmptySystemTable()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        exec(svc, QStringLiteral("delete from System"));
        auto reply = login(svc, QStringLiteral("张三"), kSalesDigest);
        QCOMPARE(reply->Status, 1);
        QStringList keys;
        for (const Item &item : items(reply->TotalsXml))
            keys << item.key;
        QCOMPARE(keys, (QStringList{"MAYDESIGN", "GROUPLEVEL", "PARENTLEVEL", "AUTOSET", "NAVIGATENAME",
                                    "GROUPNAME", "SQLVERSION"}));
    }

    // The counterpart of the refused names with quotes: a name that really contains a quote must
    // still find its row. The doubled quote in the update is SQL notation for one stored quote,
    // and the login sends the name with one.
    void userNameWithQuoteMatchesItself()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        exec(svc, QStringLiteral("update UserList set UserName='O''Brien' where UserName='张三'"));
        auto reply = login(svc, QStringLiteral("O'Brien"), kSalesDigest);
        QCOMPARE(reply->Status, 1);
    }
};

QTEST_GUILESS_MAIN(TestServiceLogin)
#include "tst_service_login.moc"
