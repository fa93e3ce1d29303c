// Design-table edits on SQLite and PostgreSQL: inserts, updates and deletes of Auto, model, Msg,
// Navigate, SQLCal and TheTrigger rows, the node-list delete with its rules, and the design-change
// stamp of System.LastTime.
#include "data/DesignTableEdits.h"
#include "data/DesignVersion.h"
#include "tests/data/service/HandlersFixture.h"

#include <QDateTime>
#include <QTest>

using namespace handlers;

// Runs design-table edit requests through the service and then reads the tables back with plain
// SQL, so the reply and the stored rows are checked separately. In the row edits Param picks the
// action (0 deletes, 1 inserts, 2 updates), Contents carries the columns, and KeyValue names the
// row where the table is edited by key. Each test takes the service from the shared m_db and calls
// seed first, because rows left by an earlier test would upset the exact comparisons.
// System.LastTime is seeded or reset to a date in 2000, so a changed value shows that an edit was
// stamped and an unchanged one that it was not.
class TestHandlersDesign : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    // Empties the design tables and fills them with nodes 5, 6 and 7, each with the same rights
    // and rules, so a test can change one node and see that the others kept their rows. Auto and
    // Navigate stay empty. The tests rely on these exact values: calculations and messages at
    // moment 5, triggers at moment 4, all on the control "grid".
    void seed(CLocalDataService *svc)
    {
        CDbConnection &db = svc->Connection();
        for (const char *table : {"Auto", "model", "Msg", "Navigate", "SQLCal", "TheTrigger",
                                  "UserFuction", "System"})
            QVERIFY(exec(db, QStringLiteral("delete from %1").arg(QLatin1String(table))));
        // The old stamp is far from the current time, so any stamp written by an edit is easy to
        // tell from it.
        QVERIFY(exec(db, QStringLiteral("insert into System(MainWndCaption,LastTime) values('x','2000-01-01 00:00:00')")));
        QVERIFY(exec(db, QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values"
                                        "(5,0,'甲',2),(6,0,'乙',2),(7,0,'丙',2)")));
        for (int id : {5, 6, 7}) {
            // Two groups hold rights on each node, so a rename or delete has to reach more than
            // one row per node. The single arg call fills both %1 places with the same node.
            QVERIFY(exec(db, QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,NodeName,NodeType) "
                                            "values('a','00',%1,'n',2),('b','000',%1,'n',2)").arg(id)));
            QVERIFY(exec(db, QStringLiteral("insert into SQLCal(ID,CtrlName,STime,Name,Command) "
                                            "values(%1,'grid',5,'calc','select 1')").arg(id)));
            QVERIFY(exec(db, QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) "
                                            "values(%1,'grid',4,'trig','update x set y=1')").arg(id)));
            QVERIFY(exec(db, QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) "
                                            "values(%1,'grid',5,'Phone','hi')").arg(id)));
        }
    }

    // Reads the stamp afresh from the database as text, so it can be compared directly with the
    // seeded literal.
    QString lastTime(CLocalDataService *svc)
    {
        CADORecordset rs(&svc->Connection());
        rs.OpenQuery(QStringLiteral("select LastTime from System"));
        return rs.GetFieldText(QStringLiteral("LastTime"), 0, 1);
    }

private slots:
    // Rows added in initTestCase_data are global test data: Qt Test runs every test function once
    // for each of them, here once per engine.
    void initTestCase_data() { addEngineRows(); }
    // The database is kept between test functions and released only after the last one, which is
    // why each test has to seed again.
    void cleanupTestCase() { m_db.reset(); }

    // Deletes several nodes with one request and checks that their rights, calculations, triggers
    // and messages go with them, while node 6 keeps its own.
    void deleteNodeList()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // One second of slack keeps the lower bound below the stamp even when the edit happens at
        // once.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        CSendData r = request(REQ_EDIT_MODEL_NODE);
        r.Param = 0;
        // The list mixes two existing nodes with a part that is no number and holds a quote, and
        // with 99, which no node has. The request still succeeds: 5 and 7 go, and the other two
        // parts have no effect.
        r.KeyValue = QStringLiteral("5;x'y;7;99");
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(rows(db, QStringLiteral("select ID from model")), QStringList{QStringLiteral("6")});
        for (const char *table : {"UserFuction", "SQLCal", "TheTrigger", "Msg"})
            QCOMPARE(rows(db, QStringLiteral("select distinct ID from %1").arg(QLatin1String(table))),
                     QStringList{QStringLiteral("6")});
        const QDateTime stamped = QDateTime::fromString(lastTime(svc), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The stamp has whole seconds only, so the milliseconds are taken off the lower bound too:
        // a bound of 10:00:04.700 becomes 10:00:04.000. Without this a correct stamp of 10:00:04
        // would compare as too early.
        QVERIFY2(stamped >= before.addMSecs(-before.time().msec()) && stamped <= QDateTime::currentDateTime(),
                 qPrintable(lastTime(svc)));
    }

    // Renames a node and checks that the name and type copied into the rights rows follow, then
    // that failing edits leave the stamp alone and that an insert moves it.
    void updateNodeRenamesRights()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        CSendData r = request(REQ_EDIT_MODEL_NODE);
        r.Param = 2;
        r.KeyValue = QStringLiteral("6");
        // The quote in the name must arrive as data, and NODETYPE in capitals must still find the
        // column NodeType.
        r.Contents = contents({{QStringLiteral("NodeName"), QStringLiteral("新'名")},
                               {QStringLiteral("NODETYPE"), QStringLiteral("5")}});
        QCOMPARE(run(svc, r)->Status, 1);
        // Both groups' rows for node 6 carry the new values; the next check shows that node 5 was
        // not touched.
        QCOMPARE(rows(db, QStringLiteral("select NodeName,NodeType from UserFuction where ID=6")),
                 (QStringList{QStringLiteral("新'名|5"), QStringLiteral("新'名|5")}));
        QCOMPARE(scalar(db, QStringLiteral("select NodeName from UserFuction where ID=5 and GroupName='a'")),
                 QStringLiteral("n"));

        // A failed edit rolls back and leaves the stamp.
        QVERIFY(exec(db, QStringLiteral("update System set LastTime='2000-01-01 00:00:00'")));
        // No node has this ID, so the update has no row to change and the request must fail
        // instead of reporting success.
        r.KeyValue = QStringLiteral("404");
        QCOMPARE(run(svc, r)->Status, 0);
        // 3 is none of the actions 0, 1 and 2; with a valid key, the action alone makes this
        // request fail.
        r.Param = 3;
        r.KeyValue = QStringLiteral("6");
        QCOMPARE(run(svc, r)->Status, 0);
        QCOMPARE(lastTime(svc), QStringLiteral("2000-01-01 00:00:00"));

        // KeyValue still holds 6 from the step before, yet the new node gets ID 8: an insert takes
        // its key from Contents.
        r.Param = 1;
        r.Contents = contents({{QStringLiteral("ID"), QStringLiteral("8")},
                               {QStringLiteral("ParentID"), QStringLiteral("5")},
                               {QStringLiteral("NodeName"), QStringLiteral("丁")}});
        QCOMPARE(run(svc, r)->Status, 1);
        QCOMPARE(scalar(db, QStringLiteral("select ParentID,NodeName from model where ID=8")),
                 QStringLiteral("5|丁"));
        // The counterpart of the check after the failed edits: a successful one does move the
        // stamp.
        QVERIFY(lastTime(svc) != QStringLiteral("2000-01-01 00:00:00"));
    }

    // A design save names the version of the design its designer opened: stored while the design
    // is still that one (answering the stored version), refused with the version stored now when
    // another save came in between (nothing written, no design-change stamp), stored over that
    // version once the designer saves over it knowingly. A save that names no version (a node's
    // rename) stores as before. Window and report designs (model) and navigation panels.
    void designSavesStoreOverTheOpenedDesignOnly_data()
    {
        // The command is stored as int, so the test data needs no metatype for the request codes.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("window or report") << int(REQ_EDIT_MODEL_NODE) << "model" << "ShowObject";
        QTest::newRow("navigation panel") << int(REQ_EDIT_NAVIGATE) << "Navigate" << "Navigate";
    }
    void designSavesStoreOverTheOpenedDesignOnly()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, command);
        QFETCH(QString, table);
        QFETCH(QString, column);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // The two tables differ in their key: a node is found by ID, a panel by AutoID.
        const bool model = command == REQ_EDIT_MODEL_NODE;
        const QString keyColumn = model ? QStringLiteral("ID") : QStringLiteral("AutoID");
        // Sends one design save. An empty key makes it an insert, any other key an update of that
        // row; opened goes into Text5 as the version the designer started from, and empty means
        // that no version is named.
        const auto save = [&](const QString &key, const QString &base64, const QString &opened) {
            CSendData r = request(command);
            r.Param = key.isEmpty() ? 1 : 2;
            r.KeyValue = key;
            r.Text5 = opened;
            r.Contents = contents({{column, base64}});
            return run(svc, r);
        };
        // Reads the design back as raw bytes, past the service's replies, so a refused save can be
        // shown to have written nothing.
        const auto stored = [&](const QString &key) {
            CADORecordset rs(&db);
            rs.OpenQuery(QStringLiteral("select %1 from %2 where %3=%4").arg(column, table, keyColumn, key));
            QByteArray bytes;
            rs.GetFieldBlob(column, bytes);
            return bytes;
        };
        // These are the bytes of the texts AAEC, AAED and AAEE used below. The length is given
        // because the first byte is zero, and a QByteArray built from the pointer alone would end
        // there and be empty.
        const QByteArray first("\x00\x01\x02", 3);
        const QByteArray second("\x00\x01\x03", 3);
        const QByteArray third("\x00\x01\x04", 3);
        QString key = QStringLiteral("5");
        // Node 5 exists from the seed and is simply updated. Navigate is empty after the seed, so
        // a panel has to be inserted first and its key taken from the reply's FileName.
        if (model) {
            QCOMPARE(save(key, QStringLiteral("AAEC"), QString())->Status, 1);
        } else {
            const auto added = save(QString(), QStringLiteral("AAEC"), QString());
            QCOMPARE(added->Status, 1);
            key = added->FileName;
            QCOMPARE(added->Text10, DesignVersion(first));
        }
        // Kept unchanged from here on: it matches the stored design for the next save and is out
        // of date for the one after.
        const QString opened = DesignVersion(first);

        // The first save from this version goes through, and the reply's Text10 names the version
        // now stored, which the next save would have to present.
        const auto byOther = save(key, QStringLiteral("AAED"), opened);
        QCOMPARE(byOther->Status, 1);
        QCOMPARE(byOther->Text10, DesignVersion(second));

        // The saves so far have moved the stamp, so it is set back; otherwise the check after the
        // refusal could not tell whether that request wrote one.
        QVERIFY(exec(db, QStringLiteral("update System set LastTime='2000-01-01 00:00:00'")));
        // The design is now at second while this save still names first, so it must be refused.
        // IsDesignChangedReply tells this refusal from other failures, and Text10 gives the
        // version that is in the way.
        const auto refused = save(key, QStringLiteral("AAEE"), opened);
        QCOMPARE(refused->Status, 0);
        QVERIFY(IsDesignChangedReply(*refused));
        QCOMPARE(refused->Text10, DesignVersion(second));
        QCOMPARE(stored(key), second);
        QCOMPARE(lastTime(svc), QStringLiteral("2000-01-01 00:00:00"));

        // Sending back the version from the refusal is what lets the same content through: it
        // matches the stored second, so third replaces it.
        const auto knowingly = save(key, QStringLiteral("AAEE"), refused->Text10);
        QCOMPARE(knowingly->Status, 1);
        QCOMPARE(knowingly->Text10, DesignVersion(third));
        QCOMPARE(stored(key), third);

        // With no version named nothing is compared, so first overwrites third although the design
        // has changed since.
        QCOMPARE(save(key, QStringLiteral("AAEC"), QString())->Status, 1);
        QCOMPARE(stored(key), first);
    }

    // Covers the rule tables edited without a row key: requests leave KeyValue unset, and the row
    // is found from the columns in Contents.
    void triggerAndSqlCalRows()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        CSendData r = request(REQ_EDIT_TRIGGER);
        r.Param = 1;
        r.Contents = contents({{QStringLiteral("ID"), QStringLiteral("5")},
                               {QStringLiteral("CtrlName"), QStringLiteral("grid")},
                               {QStringLiteral("STime"), QStringLiteral("1")},
                               {QStringLiteral("Name"), QStringLiteral("二")},
                               {QStringLiteral("SQLText"), QStringLiteral("delete from x")}});
        QCOMPARE(run(svc, r)->Status, 1);
        // The update finds the row by its name and may change its moment.
        r.Param = 2;
        // The column names are in capitals here but mixed case in the insert, and both must work.
        // STIME is a new value, not part of the search: the row moves from moment 1 to 7, while
        // the seeded "trig" at moment 4 stays as it was.
        r.Contents = contents({{QStringLiteral("ID"), QStringLiteral("5")},
                               {QStringLiteral("CTRLNAME"), QStringLiteral("grid")},
                               {QStringLiteral("STIME"), QStringLiteral("7")},
                               {QStringLiteral("NAME"), QStringLiteral("二")},
                               {QStringLiteral("SQLTEXT"), QStringLiteral("update x set y='q'")}});
        QCOMPARE(run(svc, r)->Status, 1);
        QCOMPARE(rows(db, QStringLiteral("select STime,Name,SQLText from TheTrigger where ID=5 order by STime")),
                 (QStringList{QStringLiteral("4|trig|update x set y=1"),
                              QStringLiteral("7|二|update x set y='q'")}));
        // Unknown name, empty name: nothing changes.
        r.Contents = contents({{QStringLiteral("ID"), QStringLiteral("5")},
                               {QStringLiteral("CTRLNAME"), QStringLiteral("grid")},
                               {QStringLiteral("NAME"), QStringLiteral("trig' or '1'='1")}});
        // Param is still 2, so this is an update. The name is compared as a whole, quotes
        // included; if it were pasted into the statement, its "or" part would match rows.
        QCOMPARE(run(svc, r)->Status, 0);
        // The delete removes every trigger of the control and moment.
        r.Param = 0;
        // No name is given, so control and moment alone choose the rows: "trig" at moment 4 goes
        // and the renamed moment 7 row remains.
        r.Contents = contents({{QStringLiteral("ID"), QStringLiteral("5")},
                               {QStringLiteral("CTRLNAME"), QStringLiteral("grid")},
                               {QStringLiteral("STIME"), QStringLiteral("4")}});
        QCOMPARE(run(svc, r)->Status, 1);
        QCOMPARE(rows(db, QStringLiteral("select STime from TheTrigger where ID=5")),
                 QStringList{QStringLiteral("7")});

        CSendData cal = request(REQ_EDIT_SQLCAL);
        cal.Param = 1;
        cal.Contents = contents({{QStringLiteral("ID"), QStringLiteral("6")},
                                 {QStringLiteral("CtrlName"), QStringLiteral("edit")},
                                 {QStringLiteral("STime"), QStringLiteral("8")},
                                 {QStringLiteral("Name"), QStringLiteral("calc")}});
        auto calAdded = run(svc, cal);
        QCOMPARE(calAdded->Status, 1);
        QCOMPARE(calAdded->FileName, QString()); // the table has no counter column
        // Node 6 now has two calculations named "calc", one on "edit" and one on "grid". The
        // request names "grid", whose seeded row moves from moment 5 to 6 and gets the new
        // command.
        cal.Param = 2;
        cal.Contents = contents({{QStringLiteral("ID"), QStringLiteral("6")},
                                 {QStringLiteral("CtrlName"), QStringLiteral("grid")},
                                 {QStringLiteral("STime"), QStringLiteral("6")},
                                 {QStringLiteral("Name"), QStringLiteral("calc")},
                                 {QStringLiteral("Command"), QStringLiteral("select 2")}});
        QCOMPARE(run(svc, cal)->Status, 1);
        // Shift and Result were never given a value, so they read back as empty text, which leaves
        // the two bare separators at the end.
        QCOMPARE(scalar(db, QStringLiteral("select STime,Command,Shift,Result from SQLCal where ID=6 "
                                           "and CtrlName='grid'")),
                 QStringLiteral("6|select 2||"));

        // Here Param is the node's ID, not an action. One request clears the control's
        // calculations, triggers and messages, of which the seed gave node 7 one each.
        CSendData rules = request(REQ_DELETE_CONTROL_RULES);
        rules.Param = 7;
        rules.CtrlName = QStringLiteral("grid");
        QCOMPARE(run(svc, rules)->Status, 1);
        for (const char *table : {"SQLCal", "TheTrigger", "Msg"})
            QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where ID=7").arg(QLatin1String(table))),
                     QStringLiteral("0"));
    }

    // Covers the tables whose rows get a generated AutoID: the insert's reply returns it in
    // FileName, and later requests send it back as KeyValue.
    void autoIdTables()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        CSendData msg = request(REQ_EDIT_MSG);
        msg.Param = 1;
        msg.Contents = contents({{QStringLiteral("ID"), QStringLiteral("9")},
                                 {QStringLiteral("CtrlName"), QStringLiteral("edit")},
                                 {QStringLiteral("STime"), QStringLiteral("6")},
                                 {QStringLiteral("PhoneField"), QStringLiteral("Tel")},
                                 {QStringLiteral("Content"), QStringLiteral("你好 ?Name")}});
        auto added = run(svc, msg);
        QCOMPARE(added->Status, 1);
        QVERIFY(added->FileName.toInt() > 0);
        // The reply also carries the stored row as XML. The reference ?Name must come back as
        // typed, because a design edit stores the text and does not fill it in.
        QVERIFY(added->DataXml.startsWith(QStringLiteral("<DATA>")));
        QVERIFY(added->DataXml.contains(QStringLiteral("你好 ?Name")));
        msg.Param = 2;
        msg.KeyValue = added->FileName;
        // Only the changed column is sent; the row is found by KeyValue alone.
        msg.Contents = contents({{QStringLiteral("Content"), QStringLiteral("再见")}});
        auto updated = run(svc, msg);
        QCOMPARE(updated->Status, 1);
        QVERIFY(updated->DataXml.contains(QStringLiteral("再见")));
        msg.Param = 0;
        // A key with SQL after the number must be refused outright. Were it run as part of the
        // condition, the delete would empty the table.
        msg.KeyValue = added->FileName + QStringLiteral(" or 1=1");
        QCOMPARE(run(svc, msg)->Status, 0);
        msg.KeyValue = added->FileName;
        QCOMPARE(run(svc, msg)->Status, 1);
        // The three messages left are the seeded ones for nodes 5, 6 and 7, so only the added row
        // was deleted.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from Msg")), QStringLiteral("3"));

        CSendData autoEdit = request(REQ_EDIT_AUTO);
        autoEdit.Param = 1;
        autoEdit.Contents = contents({{QStringLiteral("TransactionName"), QStringLiteral("提醒")},
                                      {QStringLiteral("RunCircle"), QStringLiteral("5")}});
        auto autoAdded = run(svc, autoEdit);
        QCOMPARE(autoAdded->Status, 1);
        // toInt gives 0 for a FileName that is no number, so a wrong reply finds no row and the
        // comparison fails.
        QCOMPARE(scalar(db, QStringLiteral("select TransactionName,RunCircle from Auto where AutoID=%1")
                                .arg(autoAdded->FileName.toInt())),
                 QStringLiteral("提醒|5"));

        CSendData navigate = request(REQ_EDIT_NAVIGATE);
        navigate.Param = 1;
        // The Navigate column is sent as base64 text but must be stored as the bytes themselves,
        // which the blob read below confirms.
        navigate.Contents = contents({{QStringLiteral("NavigateName"), QStringLiteral("主面板")},
                                      {QStringLiteral("Navigate"), QStringLiteral("AAEC")}});
        auto panel = run(svc, navigate);
        QCOMPARE(panel->Status, 1);
        CADORecordset stored(&db);
        QVERIFY(stored.OpenQuery(QStringLiteral("select Navigate from Navigate where AutoID=%1")
                                     .arg(panel->FileName.toInt())));
        QByteArray bytes;
        QVERIFY(stored.GetFieldBlob(QStringLiteral("Navigate"), bytes));
        QCOMPARE(bytes, QByteArray("\x00\x01\x02", 3));
    }
};

QTEST_GUILESS_MAIN(TestHandlersDesign)
#include "tst_handlers_design.moc"
