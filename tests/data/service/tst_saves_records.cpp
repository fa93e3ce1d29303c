// Record add, update and delete through the service on both engines: trigger moments and their
// order, rollback on a failing script, SQL calculations, the refresh, self-numbering, the design
// time stamp, detail lists and keys that hold quotes.
#include "data/CGetData.h"
#include "data/CADORecordset.h"
#include "data/KeyStatements.h"
#include "data/RequestCode.h"
#include "platform/db/DbValue.h"
#include "tests/data/service/SavesFixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace saves;

namespace {

constexpr int kWindow = 12;

// A snapshot script of a moment: the moment and whether the saved name is in the table yet.
QString snapshot(int moment)
{
    return QStringLiteral("insert into TrigLog(Moment, Snap) select '%1', count(*) from Bill where "
                          "Name='new'")
        .arg(moment);
}

CSendData billRequest(int command)
{
    CSendData request;
    request.Command = command;
    request.TableName = QStringLiteral("Bill");
    request.KeyField = QStringLiteral("ID");
    request.Param = kWindow;
    request.CtrlName = QStringLiteral("Bill");
    request.RunTriggers = 1;
    request.RunSqlCal = 1;
    return request;
}

} // namespace

class TestSavesRecords : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    std::unique_ptr<CGetData> run(CLocalDataService *svc, CSendData &request,
                                  const SessionContext &session = {})
    {
        return svc->ExecuteRequest(&request, session);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    // Every moment has a trigger row; each request runs only its own, in its order.
    void triggerMoments()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        for (int moment = 0; moment <= 7; ++moment)
            QVERIFY(addTrigger(svc, kWindow, QStringLiteral("Bill"), moment, snapshot(moment)));

        CSendData add = billRequest(REQ_ADD_RECORD);
        add.Contents = contents({{"Name", "new"}, {"Kind", "A"}});
        auto reply = run(svc, add);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(add.KeyValue, QStringLiteral("1"));
        QCOMPARE(triggerLog(svc), QStringLiteral("0:0,1:0,4:1,5:1"));
        QCOMPARE(elementTexts(reply->DataXml, "NAME"), QStringList{"new"});

        QVERIFY(exec(svc, "delete from TrigLog"));
        QVERIFY(exec(svc, "update Bill set Name='old'"));
        CSendData update = billRequest(REQ_UPDATE_RECORD);
        update.KeyValue = QStringLiteral("1");
        update.Contents = contents({{"Name", "new"}});
        update.CountSql = QStringLiteral("count text");
        reply = run(svc, update);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->FileName, QStringLiteral("count text"));
        QCOMPARE(triggerLog(svc), QStringLiteral("0:0,2:0,6:1,4:1"));

        QVERIFY(exec(svc, "delete from TrigLog"));
        CSendData remove = billRequest(REQ_DELETE_RECORD);
        remove.KeyValue = QStringLiteral("1");
        reply = run(svc, remove);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(triggerLog(svc), QStringLiteral("3:1,7:0"));
        QVERIFY(rows(svc, "select ID from Bill").isEmpty());

        // Without RunTriggers the save still stores, and no script runs.
        QVERIFY(exec(svc, "delete from TrigLog"));
        CSendData quiet = billRequest(REQ_ADD_RECORD);
        quiet.RunTriggers = 0;
        quiet.Contents = contents({{"Name", "new"}});
        QCOMPARE(run(svc, quiet)->Status, 1);
        QCOMPARE(triggerLog(svc), QString());
        QCOMPARE(rows(svc, "select Name from Bill"), QStringList{"new"});
    }

    // An update or delete that does not name its record's table, key field or key value changes
    // nothing and says which it lacks.
    void recordWithoutItsKeySaysWhy_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<QString>("missing");
        for (const auto &[name, command] : {std::pair{"update", REQ_UPDATE_RECORD}, std::pair{"delete", REQ_DELETE_RECORD}}) {
            QTest::addRow("%s, no table", name) << int(command) << "" << "ID" << "1" << "数据表名";
            QTest::addRow("%s, no key field", name) << int(command) << "Bill" << "" << "1" << "关键字段";
            QTest::addRow("%s, no key value", name) << int(command) << "Bill" << "ID" << "" << "关键字段的值";
        }
    }
    void recordWithoutItsKeySaysWhy()
    {
        QFETCH(int, command);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(QString, keyValue);
        QFETCH(QString, missing);
        SERVICE_OR_SKIP(m_db, svc);
        CSendData request = billRequest(command);
        request.TableName = table;
        request.KeyField = keyField;
        request.KeyValue = keyValue;
        const auto reply = run(svc, request);
        QCOMPARE(reply->Status, 0);
        QCOMPARE(reply->Message, QStringLiteral("请求没有给出记录的%1,不能确定要修改或删除哪一条记录").arg(missing));
    }

    void failingAfterInsertRollsBack()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        QVERIFY(addTrigger(svc, kWindow, "Bill", 0, snapshot(0)));
        QVERIFY(addTrigger(svc, kWindow, "Bill", 5, "insert into NoSuchTable values(1)"));
        CSendData add = billRequest(REQ_ADD_RECORD);
        add.Contents = contents({{"Name", "new"}});
        auto reply = run(svc, add);
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.contains("nosuchtable", Qt::CaseInsensitive), qPrintable(reply->Message));
        QVERIFY(reply->Message.startsWith("CADORecordset Error"));
        QVERIFY(rows(svc, "select ID from Bill").isEmpty());
        QCOMPARE(triggerLog(svc), QString());
    }

    // "?name" from the submitted record, "~name" from the stored one and the key itself all go
    // in as values: a name with a quote saves, finds and deletes, and cannot change a statement.
    void quotesInKeysAndValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        QVERIFY(exec(svc, "insert into Person values('Li', 30)"));
        QVERIFY(addTrigger(svc, kWindow, "P", 1, "insert into TrigLog(Moment, Snap) values(?Name, ?Age)"));
        QVERIFY(addTrigger(svc, kWindow, "P", 2,
                           "insert into TrigLog(Moment, Snap) values('was ~Name', ~Age)"));
        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Person";
        add.KeyField = "Name";
        add.Param = kWindow;
        add.CtrlName = "P";
        add.RunTriggers = 1;
        add.Contents = contents({{"Name", "O'Brien"}, {"Age", "41"}});
        QCOMPARE(run(svc, add)->Status, 1);
        QCOMPARE(add.KeyValue, QStringLiteral("'O''Brien'"));

        // A key value that tries to widen the condition finds nothing and changes nothing.
        CSendData attack = add;
        attack.Command = REQ_UPDATE_RECORD;
        attack.RunTriggers = 0;
        attack.KeyValue = "x' or '1'='1";
        attack.Contents = contents({{"Age", "1"}});
        QCOMPARE(run(svc, attack)->Status, 0);

        // The key list as written, and the older forms without doubled apostrophes.
        for (const QString &key : {QStringLiteral("'O''Brien'"), QStringLiteral("O'Brien"),
                                   QStringLiteral("'O'Brien'")}) {
            CSendData update = add;
            update.Command = REQ_UPDATE_RECORD;
            update.KeyValue = key;
            update.Contents = contents({{"Age", "42"}});
            QCOMPARE(run(svc, update)->Status, 1);
        }
        QCOMPARE(rows(svc, "select Name, Age from Person order by Name"),
                 (QStringList{"Li|30", "O'Brien|42"}));
        QCOMPARE(rows(svc, "select Moment, Snap from TrigLog order by Seq"),
                 (QStringList{"O'Brien|41", "was O'Brien|41", "was O'Brien|42", "was O'Brien|42"}));

        CSendData remove = add;
        remove.Command = REQ_DELETE_RECORD;
        remove.RunTriggers = 0;
        remove.KeyValue = "O'Brien";
        QCOMPARE(run(svc, remove)->Status, 1);
        QCOMPARE(rows(svc, "select Name from Person"), QStringList{"Li"});
    }

    // A key read back from its record (as a grid or panel does) updates and deletes exactly that
    // record, whatever it holds; a second delete of it finds nothing and answers failure.
    void keysOfEveryKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys"); // the first is the one saved and deleted
        const QString text = QStringLiteral("varchar(400)");
        const QString longText = QString(300, u'长') + QStringLiteral("'; --");
        QTest::newRow("apostrophe") << text << QStringList{"O'Brien", "O", "Brien'", "O''Brien"};
        QTest::newRow("semicolon") << text << QStringList{"a;b", "a", "b", "'a;b'"};
        QTest::newRow("long text") << text << QStringList{longText, longText.left(300)};
        QTest::newRow("date") << QStringLiteral("date")
                              << QStringList{"2024-03-05 13:45:10", "2024-03-05 00:00:00", "2024-03-05 13:45:11"};
        QTest::newRow("float") << QStringLiteral("double")
                               << QStringList{"12.75", "12.7", "12.8", "1275"};
    }

    void keysOfEveryKind()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        const bool postgres = m_db.isPostgres(engine);
        if (type == QLatin1String("date"))
            type = postgres ? QStringLiteral("timestamp") : QStringLiteral("datetime");
        else if (type == QLatin1String("double") && postgres)
            type = QStringLiteral("double precision");
        QVERIFY(exec(svc, "drop table if exists Keyed"));
        QVERIFY(exec(svc, QStringLiteral("create table Keyed (K %1 primary key, V varchar(20))").arg(type)));
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY(exec(svc, QStringLiteral("insert into Keyed values ('%1', 'v%2')")
                                  .arg(QString(keys.at(i)).replace(u'\'', QStringLiteral("''")))
                                  .arg(i)));
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery("select * from Keyed where V='v0'"));
        const QString list = GetKeyValues(rs, "K");
        QVERIFY(!list.isEmpty());

        CSendData update;
        update.Command = REQ_UPDATE_RECORD;
        update.TableName = "Keyed";
        update.KeyField = "K";
        update.KeyValue = list;
        update.Contents = contents({{"V", "changed"}});
        QCOMPARE(run(svc, update)->Status, 1);
        QCOMPARE(rows(svc, "select V from Keyed order by V"),
                 (QStringList{"changed"} + QStringList{"v1", "v2", "v3"}.mid(0, keys.size() - 1)));

        CSendData remove = update;
        remove.Command = REQ_DELETE_RECORD;
        remove.KeyValue = list;
        QCOMPARE(run(svc, remove)->Status, 1);
        QCOMPARE(rows(svc, "select count(*) from Keyed where V='changed'"), QStringList{"0"});
        QCOMPARE(rows(svc, "select count(*) from Keyed"), QStringList{QString::number(keys.size() - 1)});
        QCOMPARE(run(svc, remove)->Status, 0);
        QCOMPARE(rows(svc, "select count(*) from Keyed"), QStringList{QString::number(keys.size() - 1)});
    }

    // A record whose values name no column of the table would store an empty record, or
    // nothing at all: the save fails and says why. Names in another case than the table's are
    // its columns all the same.
    void submittedColumns_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("add, column in another case")
            << int(REQ_ADD_RECORD) << "nAME" << true << QStringList{"1|x", "2|typed"};
        QTest::newRow("add, no column") << int(REQ_ADD_RECORD) << "Nickname" << false << QStringList{"1|x"};
        QTest::newRow("update, column in another case")
            << int(REQ_UPDATE_RECORD) << "NAME" << true << QStringList{"1|typed"};
        QTest::newRow("update, no column")
            << int(REQ_UPDATE_RECORD) << "Nickname" << false << QStringList{"1|x"};
    }
    void submittedColumns()
    {
        QFETCH(int, command);
        QFETCH(QString, field);
        QFETCH(bool, saved);
        QFETCH(QStringList, stored);
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        QVERIFY(exec(svc, "insert into Bill(Name) values('x')"));
        CSendData request = billRequest(command);
        request.RunTriggers = 0;
        request.RunSqlCal = 0;
        if (command == REQ_UPDATE_RECORD)
            request.KeyValue = QStringLiteral("1");
        request.Contents = contents({{field, "typed"}});
        auto reply = run(svc, request);
        QCOMPARE(reply->Status, saved ? 1 : 0);
        if (!saved)
            QCOMPARE(reply->Message, QStringLiteral("提交的数据中没有数据表Bill的字段,没有保存任何数据"));
        QCOMPARE(rows(svc, "select ID, Name from Bill order by ID"), stored);
    }

    // A row the database keeps out (a trigger of its own) is no saved record, even with a key
    // that the submitted values already hold.
    void insertKeptOutByTheDatabaseFails()
    {
        SERVICE_OR_SKIP(m_db, svc);
        const bool postgres = m_db.isPostgres(engine);
        QVERIFY(createBills(svc, postgres));
        if (postgres) {
            QVERIFY(exec(svc, "create or replace function keepout() returns trigger as $$ begin "
                              "if new.Name = 'keep out' then return null; end if; return new; end $$ "
                              "language plpgsql"));
            QVERIFY(exec(svc, "create trigger keepout before insert on Person for each row "
                              "execute function keepout()"));
        } else {
            QVERIFY(exec(svc, "create trigger keepout before insert on Person when "
                              "new.Name = 'keep out' begin select raise(ignore); end"));
        }
        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Person";
        add.KeyField = "Name";
        add.Contents = contents({{"Name", "keep out"}, {"Age", "1"}});
        auto reply = run(svc, add);
        QCOMPARE(reply->Status, 0);
        QVERIFY(!reply->Message.isEmpty());
        add.Contents = contents({{"Name", "let in"}, {"Age", "2"}});
        QCOMPARE(run(svc, add)->Status, 1);
        QCOMPARE(rows(svc, "select Name, Age from Person"), QStringList{"let in|2"});
    }

    // A new record that leaves its auto-numbered key empty gets a number, not 0.
    void emptyIdentityKeyIsNumbered()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        for (int i = 0; i < 2; ++i) {
            CSendData add = billRequest(REQ_ADD_RECORD);
            add.RunTriggers = 0;
            add.RunSqlCal = 0;
            add.Contents = contents({{"ID", ""}, {"Name", QStringLiteral("n%1").arg(i)}});
            QCOMPARE(run(svc, add)->Status, 1);
        }
        QCOMPARE(rows(svc, "select count(*) from Bill where ID=0"), QStringList{"0"});
        QCOMPARE(rows(svc, "select count(*) from Bill"), QStringList{"2"});
    }

    void keyStatements()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        // The table and the key fields as the catalogue names them (PostgreSQL folds to lower case
        // and names the table with its schema).
        const bool postgres = m_db.isPostgres(engine);
        const auto named = [postgres](QString text) {
            return postgres ? text.replace(QLatin1String("\"Bill\""), QLatin1String("\"public\".\"bill\""))
                                  .replace(QLatin1String("\"ID\""), QLatin1String("\"id\""))
                                  .replace(QLatin1String("\"Name\""), QLatin1String("\"name\""))
                            : text;
        };
        // Each key value is a bound value of its column: a number typed as a number ("#"), any
        // other value as a text ("'...'"); the text holds only the engine's placeholders.
        const auto bound = [postgres](const BoundText &statement) {
            QString text = statement.text;
            if (postgres)
                text.replace(QRegularExpression(QStringLiteral("\\$\\d+")), QStringLiteral("?"));
            QStringList values;
            for (const QVariant &value : statement.values) {
                if (value.typeId() != qMetaTypeId<adodb::TypedParam>()) {
                    values << u'\'' + value.toString() + u'\'';
                    continue;
                }
                const QVariant number = value.value<adodb::TypedParam>().value;
                values << u'#' + (number.typeId() == qMetaTypeId<adodb::DecimalText>() ? number.value<adodb::DecimalText>().text
                                                                                         : number.toString());
            }
            return text + QStringLiteral(" | ") + values.join(u',');
        };
        QCOMPARE(bound(BuildKeySelect(*svc, "Bill", "ID;Name", "5;Li")),
                 named(QStringLiteral("select * from \"Bill\" where \"ID\"=? and \"Name\"=? | #5,'Li'")));
        QCOMPARE(bound(BuildKeySelect(*svc, "bill", "id;NAME", "5;'Li'")),
                 named(QStringLiteral("select * from \"Bill\" where \"ID\"=? and \"Name\"=? | #5,'Li'")));
        QCOMPARE(bound(BuildKeyDelete(*svc, "Bill", "ID;Name", "5;O'Brien")),
                 named(QStringLiteral("delete from \"Bill\" where \"ID\"=? and \"Name\"=? | #5,'O'Brien'")));
        QCOMPARE(bound(BuildKeySelect(*svc, "Bill", "ID", "5 or 1=1")),
                 named(QStringLiteral("select * from \"Bill\" where \"ID\"=? | '5 or 1=1'")));
        // A number the engine reads as one stays a number, in its own digits; anything else is text.
        QCOMPARE(bound(BuildKeySelect(*svc, "Bill", "ID", " 1e3 ")),
                 named(QStringLiteral("select * from \"Bill\" where \"ID\"=? | #1e3")));
        QCOMPARE(bound(BuildKeySelect(*svc, "Bill", "ID", "99999999999999999999")),
                 named(QStringLiteral("select * from \"Bill\" where \"ID\"=? | #99999999999999999999")));
        QCOMPARE(bound(BuildKeySelect(*svc, "Bill", "ID", QStringLiteral("１２"))),
                 named(QStringLiteral("select * from \"Bill\" where \"ID\"=? | '１２'")));
        QCOMPARE(bound(BuildKeySelect(*svc, "Bill", "ID;Name", "'7';7")),
                 named(QStringLiteral("select * from \"Bill\" where \"ID\"=? and \"Name\"=? | #7,'7'")));
        // A table or key field that is not the database's gives no statement.
        QCOMPARE(BuildKeySelect(*svc, "Bill; delete from Bill", "ID", "5").text, QString());
        QCOMPARE(BuildKeySelect(*svc, "Bill", "ID>0 or ID", "5").text, QString());
        QCOMPARE(BuildKeyDelete(*svc, "Bill", ";", "5").text, QString());
        QCOMPARE(BuildKeySelect(*svc, "NoTable", "ID", "5").text, QString());
        QVERIFY(exec(svc, "insert into Bill(ID, Name) values(5, 'Li')"));
        CADORecordset rs(&svc->Connection());
        QVERIFY(rs.OpenQuery("select * from Bill"));
        QCOMPARE(GetKeyValues(rs, "ID;Name"), QStringLiteral("5;'Li'"));
        // A key read back from the record is found again by the select built from it.
        QVERIFY(exec(svc, "update Bill set Name='O''Brien;x' where ID=5"));
        QVERIFY(rs.OpenQuery("select * from Bill"));
        const QString keys = GetKeyValues(rs, "ID;Name");
        QCOMPARE(keys, QStringLiteral("5;'O''Brien;x'"));
        QVERIFY(rs.OpenOne(BuildKeySelect(*svc, "Bill", "ID;Name", keys)));
        QCOMPARE(rs.GetRecordCount(), 1);
        // The engine compares a number as a number, and a text that is no number finds nothing
        // (PostgreSQL refuses it for the column's type).
        QVERIFY(rs.OpenOne(BuildKeySelect(*svc, "Bill", "ID", " 5.0 ")));
        QCOMPARE(rs.GetRecordCount(), 1);
        QVERIFY(!rs.OpenOne(BuildKeySelect(*svc, "Bill", "ID", "5 or 1=1")) || rs.GetRecordCount() == 0);
    }

    // An add runs stages 6 and 5, an update 7 and 5, a delete 8; each writes its result record
    // and reports what it wrote in Text4. The refresh returns counts, totals and a clamped page.
    void sqlCalculationsAndRefresh()
    {
        SERVICE_OR_SKIP(m_db, svc);
        const bool postgres = m_db.isPostgres(engine);
        QVERIFY(createBills(svc, postgres));
        QVERIFY(exec(svc, "insert into Bill(ID, Name, Total) values(1, 'head', 0)"));
        QVERIFY(exec(svc, "insert into Bill(ID, Name, Total) values(2, 'b', 1)"));
        QVERIFY(exec(svc, "insert into Lines(BillID, Amount) values(9, 2.5)"));
        QVERIFY(exec(svc, "insert into Lines(BillID, Amount) values(9, 4)"));
        QVERIFY(exec(svc, "insert into Lines(BillID, Amount) values(8, 100)"));
        QVERIFY(addCalculation(svc, kWindow, "Bill", 6,
                               "select sum(Amount) as S from Lines where BillID=?ID", "Total=S", "Bill"));
        QVERIFY(addCalculation(svc, kWindow, "Bill", 7,
                               "select count(*) as C, max(Amount) as M from Lines where BillID=~ID",
                               "Total=C;Name=M", "Head"));
        QVERIFY(addCalculation(svc, kWindow, "Bill", 8,
                               "select count(*) as C from Bill", "Total=C", "Head"));

        CSendData add = billRequest(REQ_ADD_RECORD);
        add.Contents = contents({{"ID", "9"}, {"Name", "n"}});
        add.Sql = "select * from Bill";
        add.Totals = "SUMT-Total";
        add.PageSize = 1;
        add.PageIndex = 5;
        auto reply = run(svc, add);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->Text4, QStringLiteral("<DATA><ITEM DATACTRL=\"Bill\" KEYVAL=\"9\"><ITEM "
                                              "KEY=\"Total\">6.500000</ITEM></ITEM></DATA>"));
        QCOMPARE(rows(svc, "select Total from Bill where ID=9"), QStringList{"6.50"});
        QCOMPARE(reply->RecordCount, 3);
        QCOMPARE(reply->PageCount, 3);
        QCOMPARE(reply->PageIndex, 2);
        QCOMPARE(elementTexts(reply->TotalsXml, "ITEM"), QStringList{"7.500000"});

        // The update's calculation writes the record that Text5, Text6 and Text7 select.
        CSendData update = billRequest(REQ_UPDATE_RECORD);
        update.KeyValue = "9";
        update.Contents = contents({{"Kind", "K"}});
        update.Text5 = "Bill";
        update.Text6 = "ID;Name";
        update.Text7 = "1;head";
        reply = run(svc, update);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->Text4, QStringLiteral("<DATA><ITEM DATACTRL=\"Head\" KEYVAL=\"1;head\"><ITEM "
                                              "KEY=\"Total\">2</ITEM><ITEM KEY=\"Name\">4.000000</ITEM>"
                                              "</ITEM></DATA>"));
        QCOMPARE(rows(svc, "select Total, Name from Bill where ID=1"), QStringList{"2.00|4.000000"});

        CSendData remove = billRequest(REQ_DELETE_RECORD);
        remove.KeyValue = "2";
        remove.Text5 = "Bill";
        remove.Text6 = "ID";
        remove.Text7 = "1";
        remove.Sql = "select * from Bill";
        remove.PageSize = 1;
        remove.PageIndex = -1;
        reply = run(svc, remove);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(rows(svc, "select Total from Bill where ID=1"), QStringList{"2.00"});
        QCOMPARE(reply->RecordCount, 2);
        QCOMPARE(reply->PageIndex, 0);

        // A query that pages itself is counted by its count statement, not by its page.
        QVERIFY(exec(svc, "insert into Bill(ID, Name, Total) values(3, 'c', 1)"));
        CSendData paged = billRequest(REQ_DELETE_RECORD);
        paged.RunSqlCal = 0;
        paged.KeyValue = "3";
        paged.Sql = "select * from Bill LIMIT PageSize() OFFSET (PageIndex()-1)*PageSize()";
        paged.CountSql = "select count(*) as Count, sum(Total) as Total from Bill";
        paged.Totals = "SUMT-Total";
        paged.PageSize = 1;
        paged.PageIndex = 1;
        reply = run(svc, paged);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->RecordCount, 2);
        QCOMPARE(reply->PageCount, 2);
        QCOMPARE(elementTexts(reply->TotalsXml, "ITEM"), QStringList{"8.500000"});

        // A calculation whose target field does not exist fails the save and rolls it back.
        QVERIFY(exec(svc, "update SQLCal set Shift='NoField=S' where STime=6"));
        CSendData bad = billRequest(REQ_ADD_RECORD);
        bad.Contents = contents({{"ID", "20"}});
        QCOMPARE(run(svc, bad)->Status, 0);
        QVERIFY(rows(svc, "select ID from Bill where ID=20").isEmpty());

        // RunSqlCal 0 leaves Text4 empty and succeeds.
        bad.RunSqlCal = 0;
        reply = run(svc, bad);
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->Text4, QString());
    }

    void selfNumbering()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        QVERIFY(exec(svc, "insert into Bill(Kind, No) values('A', 'x')"));
        QVERIFY(exec(svc, "insert into Bill(Kind, No) values('B', 'y')"));
        QVERIFY(addTrigger(svc, kWindow, "Bill", 5, "insert into TrigLog(Moment) values(?No)"));
        CSendData add = billRequest(REQ_ADD_RECORD);
        add.Contents = contents({{"Kind", "A"}, {"Name", "n"}});
        add.AutoField = "No";
        add.AutoRule = "select 'A-' || (count(*)+1) from Bill where Kind='?Kind'";
        QCOMPARE(run(svc, add)->Status, 1);
        QCOMPARE(rows(svc, "select No from Bill where Name='n'"), QStringList{"A-2"});
        QCOMPARE(rows(svc, "select Moment from TrigLog"), QStringList{"A-2"});

        // A number field takes the rule's number as a number: the key itself may be numbered.
        CSendData keyed = add;
        keyed.KeyValue.clear();
        keyed.AutoField = "ID";
        keyed.AutoRule = "select coalesce(max(id),0)+1 from bill";
        keyed.Contents = contents({{"Kind", "B"}, {"Name", "k"}});
        auto reply = run(svc, keyed);
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        QCOMPARE(rows(svc, "select ID from Bill where Name='k'"), QStringList{"4"});
        QCOMPARE(keyed.KeyValue, QStringLiteral("4"));

        // A number that does not fit the field fails the add with the reason and stores nothing.
        const QList<QPair<QString, QString>> misfits = {
            {"Total", "编号规则得出的编号A-3不能存入编号字段Total"},
            {"ID", "编号规则得出的编号A-3不是整数,不能存入编号字段ID"}};
        for (const auto &[field, reason] : misfits) {
            CSendData misfit = add;
            misfit.KeyValue.clear();
            misfit.AutoField = field;
            misfit.Contents = contents({{"Kind", "A"}, {"Name", "m"}});
            reply = run(svc, misfit);
            QCOMPARE(reply->Status, 0);
            QVERIFY2(reply->Message.startsWith(reason), qPrintable(reply->Message));
            QVERIFY(rows(svc, "select ID from Bill where Name='m'").isEmpty());
        }
    }

    // A numbering rule's number is read as every save reads a typed number: the digits of any
    // script are digits; a number no field holds is refused with the reason, never stored as 0.
    // Columns: the field, the rule's text, what the field then holds ("!" and the reason's start
    // for a refusal).
    void numberedAsEverySaveReads_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("holds");
        QTest::newRow("whole: full-width 12") << "ID" << "１２" << "12";
        QTest::newRow("whole: Arabic-Indic 35") << "ID" << "٣٥" << "35";
        QTest::newRow("whole: full-width -7") << "ID" << "－７" << "-7";
        QTest::newRow("whole: 7.00") << "ID" << "7.00" << "7";
        QTest::newRow("whole: 2.5") << "ID" << "2.5" << "!编号规则得出的编号2.5不是整数";
        QTest::newRow("whole: 1e400") << "ID" << "1e400" << "!编号规则得出的编号1e400不能存入编号字段ID";
        QTest::newRow("whole: full-width 1e400") << "ID" << "１ｅ４００" << "!编号规则得出的编号１ｅ４００不能存入编号字段ID";
        QTest::newRow("real: full-width 12.5") << "Total" << "１２．５" << "12.5";
        QTest::newRow("real: 1e-400") << "Total" << "1e-400" << "!编号规则得出的编号1e-400不能存入编号字段Total";
    }
    void numberedAsEverySaveReads()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, field);
        QFETCH(QString, number);
        QFETCH(QString, holds);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        CSendData add = billRequest(REQ_ADD_RECORD);
        add.Contents = contents({{"Kind", "A"}, {"Name", "n"}});
        add.AutoField = field;
        add.AutoRule = QStringLiteral("select '%1'").arg(number);
        const auto reply = run(svc, add);
        const QStringList stored = rows(svc, QStringLiteral("select %1 from Bill where Name='n'").arg(field));
        if (holds.startsWith(u'!')) {
            QCOMPARE(reply->Status, 0);
            QVERIFY2(reply->Message.startsWith(holds.mid(1)), qPrintable(reply->Message));
            QCOMPARE(stored, QStringList());
        } else {
            QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().toDouble(), holds.toDouble());
        }
    }

    void departmentStampAndConversions()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        SessionContext session;
        session.UserLevel = "0012";
        CSendData add = billRequest(REQ_ADD_RECORD);
        add.RunTriggers = 0;
        add.StampGroupLevel = 1;
        add.Contents = contents({{"Name", " x "}, {"total", " 12 "}, {"Made", "2026-01-02 09:05:03"},
                                 {"Kind", ""}, {"Unknown", ""}});
        QCOMPARE(run(svc, add, session)->Status, 1);
        QCOMPARE(rows(svc, "select Name, Total, Level, Made from Bill"),
                 QStringList{"x|12.00|0012|2026-01-02 09:05:03"});
        QCOMPARE(rows(svc, "select count(*) from Bill where Kind is null"), QStringList{"1"});

        CSendData update = billRequest(REQ_UPDATE_RECORD);
        update.RunTriggers = 0;
        update.StampGroupLevel = 1;
        update.KeyValue = add.KeyValue;
        update.Contents = contents({{"Total", ""}, {"Made", "not a date"}});
        QCOMPARE(run(svc, update, {})->Status, 0);
        update.Contents = contents({{"Total", ""}});
        QCOMPARE(run(svc, update, {})->Status, 1);
        QCOMPARE(rows(svc, "select Total, Level from Bill"), QStringList{"0.00|0012"});

        // An update whose key selects no record, or an add with no key to read back, fails.
        update.KeyValue = "77";
        QCOMPARE(run(svc, update)->Status, 0);
        CSendData noKey = add;
        noKey.KeyField.clear();
        QCOMPARE(run(svc, noKey, session)->Status, 0);
        QCOMPARE(rows(svc, "select count(*) from Bill"), QStringList{"1"});
    }

    // "MODEL" in capitals moves the design time stamp inside the update's transaction.
    void designTimeStamp()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        QVERIFY(exec(svc, "delete from model where ID=501"));
        QVERIFY(exec(svc, "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(501,0,'a',0,0)"));
        for (const QString &table : {QStringLiteral("model"), QStringLiteral("MODEL")}) {
            QVERIFY(exec(svc, "update System set LastTime='2000-01-01 00:00:00'"));
            CSendData update;
            update.Command = REQ_UPDATE_RECORD;
            update.TableName = table;
            update.KeyField = "ID";
            update.KeyValue = "501";
            update.Contents = contents({{"NodeName", table}});
            QCOMPARE(run(svc, update)->Status, 1);
            const QString year = rows(svc, "select LastTime from System").value(0).left(4);
            QCOMPARE(year == QLatin1String("2000"), table == QLatin1String("model"));
        }
        QCOMPARE(rows(svc, "select NodeName from model where ID=501"), QStringList{"MODEL"});
    }

    // Deleting a master deletes the rows of its detail lists one by one, with the detail
    // control's moment-3 and moment-7 scripts around each; Reserved1 -1 leaves them.
    void detailLists()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        for (int bill : {7, 8}) {
            QVERIFY(exec(svc, QStringLiteral("insert into Bill(ID, Name) values(%1, 'b')").arg(bill)));
            for (int line = 0; line < 2; ++line)
                QVERIFY(exec(svc, QStringLiteral("insert into Lines(BillID, Amount) values(%1, %2)")
                                      .arg(bill)
                                      .arg(bill * 10 + line)));
        }
        QVERIFY(addTrigger(svc, 13, "LinesGrid", 3,
                           "insert into TrigLog(Moment, Snap) select 'before', count(*) from Lines where Amount=?Amount"));
        QVERIFY(addTrigger(svc, 13, "LinesGrid", 7,
                           "insert into TrigLog(Moment, Snap) select 'after', count(*) from Lines where Amount=?Amount"));
        const QString list = QStringLiteral(
            "<R><ID>13</ID><CTRLNAME>LinesGrid</CTRLNAME><DATALIST>Lines</DATALIST>"
            "<FIELDITEM><ITEM KEY=\"BillID\">%1</ITEM></FIELDITEM></R>");
        const QString document = contents({{"", list.arg(8)}});

        CSendData keep = billRequest(REQ_DELETE_RECORD);
        keep.KeyValue = "7";
        keep.KeyConditions = contents({{"", list.arg(7)}});
        QCOMPARE(run(svc, keep)->Status, 1);
        QCOMPARE(rows(svc, "select count(*) from Lines where BillID=7"), QStringList{"2"});

        CSendData remove = billRequest(REQ_DELETE_RECORD);
        remove.KeyValue = "8";
        remove.Reserved1 = 0;
        remove.KeyConditions = document;
        QCOMPARE(run(svc, remove)->Status, 1);
        QCOMPARE(rows(svc, "select BillID from Lines order by BillID"), (QStringList{"7", "7"}));
        QCOMPARE(triggerLog(svc), QStringLiteral("before:1,after:0,before:1,after:0"));

        // A key that names no master deletes nothing, answers failure and leaves the details.
        for (const char *missing : {"8", "99"}) {
            CSendData none = billRequest(REQ_DELETE_RECORD);
            none.KeyValue = QString::fromLatin1(missing);
            none.Reserved1 = 0;
            none.KeyConditions = contents({{"", list.arg(7)}});
            QCOMPARE(run(svc, none)->Status, 0);
            QCOMPARE(rows(svc, "select count(*) from Lines where BillID=7"), QStringList{"2"});
        }

        // A detail table that does not open rolls the whole delete back.
        QVERIFY(exec(svc, "insert into Bill(ID, Name) values(7, 'b')"));
        CSendData broken = billRequest(REQ_DELETE_RECORD);
        broken.KeyValue = "7";
        broken.Reserved1 = 0;
        broken.KeyConditions = contents({{"", QString(list).replace("Lines", "NoLines").arg(7)}});
        QCOMPARE(run(svc, broken)->Status, 0);
        QCOMPARE(rows(svc, "select ID from Bill"), QStringList{"7"});
    }
};

QTEST_GUILESS_MAIN(TestSavesRecords)
#include "tst_saves_records.moc"
