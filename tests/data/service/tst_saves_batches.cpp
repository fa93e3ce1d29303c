// The list save, the cascade delete with its dependent-row collector, and the transaction
// failures of writing requests (begin, commit, rollback), on both engines.
#include "data/CascadeDelete.h"
#include "data/CGetData.h"
#include "data/RequestCode.h"
#include "platform/db/DbValue.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/SavesFixture.h"
#include "foundation/ProcessFacts.h"

#include <QFile>
#include <QTest>

using namespace saves;

namespace {

QString listDocument(const QStringList &lists)
{
    return QStringLiteral("<CONTENTS>") + lists.join(QString()) + QStringLiteral("</CONTENTS>");
}

QString list(const QString &table, const QStringList &rows, const QString &autoField = {},
             const QString &autoRule = {})
{
    return QStringLiteral("<ITEM LIST=\"%1\" ID=\"12\" CTRLNAME=\"L\" SELFAUTOFIELD=\"%2\" "
                          "AUTOFIELDREGULATION=\"%3\">")
               .arg(table, autoField.toHtmlEscaped(), autoRule.toHtmlEscaped())
        + rows.join(QString()) + QStringLiteral("</ITEM>");
}

// A row: the status (empty: no STATUS attribute), key fields and values, and field items.
QString row(const QString &status, const QString &keyFields, const QString &keyValues,
            const QList<QPair<QString, QString>> &fields)
{
    QString text = QStringLiteral("<ROW");
    if (!status.isEmpty())
        text += QStringLiteral(" STATUS=\"%1\"").arg(status);
    if (!keyFields.isEmpty())
        text += QStringLiteral(" KEYFIELD=\"%1\" KEYVAL=\"%2\"")
                    .arg(keyFields.toHtmlEscaped(), keyValues.toHtmlEscaped());
    text += u'>';
    for (const auto &[key, value] : fields)
        text += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>").arg(key, value.toHtmlEscaped());
    return text + QStringLiteral("</ROW>");
}

bool createTree(CLocalDataService *svc)
{
    return exec(svc, "drop table if exists Node")
        && exec(svc, "drop table if exists Folder")
        && exec(svc, "create table Node (ID int PRIMARY KEY, ParentID int, Name varchar(20))")
        && exec(svc, "create table Folder (Code varchar(20) PRIMARY KEY, Parent varchar(20))")
        && exec(svc, "insert into Node values(1, 0, 'root')")
        && exec(svc, "insert into Node values(2, 1, 'a')")
        && exec(svc, "insert into Node values(3, 1, 'b')")
        && exec(svc, "insert into Node values(4, 2, 'a1')")
        && exec(svc, "insert into Node values(5, 0, 'other')")
        && exec(svc, "insert into Node values(6, 5, 'c')")
        && exec(svc, "insert into Node values(10, 12, 'x')")
        && exec(svc, "insert into Node values(11, 10, 'y')")
        && exec(svc, "insert into Node values(12, 11, 'z')");
}

CSendData cascade(const QString &keyValue)
{
    CSendData request;
    request.Command = REQ_CASCADE_DELETE;
    request.TableName = "Node";
    request.KeyField = "ID";
    request.KeyValue = keyValue;
    request.Text6 = "ID";
    request.Text7 = "ParentID";
    return request;
}

} // namespace

class TestSavesBatches : public QObject {
    Q_OBJECT
    ServiceDb m_db;

    int status(CLocalDataService *svc, CSendData &request, QString *message = nullptr)
    {
        auto reply = svc->ExecuteRequest(&request, {});
        if (message)
            *message = reply->Message;
        return reply->Status;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    void listSave()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        QVERIFY(exec(svc, "insert into Person values('Li', 30)"));
        QVERIFY(exec(svc, "insert into Person values('O''Brien', 40)"));
        CSendData request;
        request.Command = REQ_SAVE_LIST;
        request.Contents = listDocument({list("Person", {
            row("1", "Name", "'O'Brien'", {{"Age", "50"}}),
            row("2", {}, {}, {{"Name", "New"}, {"Age", "5"}}),
            row("3", {}, {}, {{"Name", "Three"}}),
            row("0", {}, {}, {{"Name", "Zero"}}),
            row({}, {}, {}, {{"Name", "None"}}),
            row("1", "Name;Age", "Li;30", {{"Age", "31"}}),
        })});
        QCOMPARE(status(svc, request), 1);
        QCOMPARE(rows(svc, "select Name, Age from Person order by Name"),
                 (QStringList{"Li|31", "New|5", "O'Brien|50"}));

        // A row to write over that is gone ends the save: nothing of it stays, and the reply
        // names the row.
        request.Contents = listDocument({list("Person", {row("2", {}, {}, {{"Name", "Before"}}),
                                                         row("1", "Name", "Nobody", {{"Age", "1"}})})});
        QString message;
        QCOMPARE(status(svc, request, &message), 0);
        QVERIFY2(message.contains(QStringLiteral("列表Person的第2行")) && message.contains(QStringLiteral("记录已不存在")),
                 qPrintable(message));
        QCOMPARE(rows(svc, "select count(*) from Person"), QStringList{"3"});

        // A first list whose every row fails rolls back and ends the save: the second list is
        // not stored either.
        request.Contents = listDocument({
            list("Person", {row("2", {}, {}, {{"Name", "Li"}}), row("1", "Name", "Nobody", {{"Age", "1"}})}),
            list("Person", {row("2", {}, {}, {{"Name", "Later"}})}),
        });
        QCOMPARE(status(svc, request, &message), 0);
        QVERIFY(!message.isEmpty());
        QCOMPARE(rows(svc, "select count(*) from Person"), QStringList{"3"});

        // A later list that fails takes back the rows the first one stored.
        request.Contents = listDocument({
            list("Person", {row("2", {}, {}, {{"Name", "Kept"}})}),
            list("Person", {row("2", {}, {}, {{"Name", "Li"}})}),
        });
        QCOMPARE(status(svc, request), 0);
        QCOMPARE(rows(svc, "select count(*) from Person where Name='Kept'"), QStringList{"0"});

        // Added rows are self-numbered; written-over rows are not.
        QVERIFY(exec(svc, "insert into Bill(ID, No, Name) values(1, 'old', 'b')"));
        request.Contents = listDocument({list("Bill", {
            row("2", {}, {}, {{"ID", "2"}, {"Name", "n"}}),
            row("2", {}, {}, {{"ID", "3"}, {"Name", "n"}}),
            row("1", "ID", "1", {{"Name", "m"}}),
        }, "No", "select 'N' || count(*) from Bill where Name='?Name'")})
        ;
        QCOMPARE(status(svc, request), 1);
        QCOMPARE(rows(svc, "select ID, No, Name from Bill order by ID"),
                 (QStringList{"1|old|m", "2|N0|n", "3|N1|n"}));

        // A list that is no whole document is refused with the reason, not an empty message.
        request.Contents = "<CONTENTS><ITEM>";
        QCOMPARE(status(svc, request, &message), 0);
        QCOMPARE(message, QStringLiteral("要保存的列表不是完整的文档,没有保存任何数据"));
    }

    void collectDependentDeletes()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createTree(svc));
        // The table and the link field as the catalogue names them (PostgreSQL folds to lower case
        // and names the table with its schema).
        const QString table =
            m_db.isPostgres(engine) ? QStringLiteral("\"public\".\"node\"") : QStringLiteral("\"Node\"");
        const QString column = m_db.isPostgres(engine) ? QStringLiteral("\"id\"") : QStringLiteral("\"ID\"");
        // Each delete binds the row's key as a number of its column.
        const QString mark = m_db.isPostgres(engine) ? QStringLiteral("$1") : QStringLiteral("?");
        const auto deleteOf = [&](int id) {
            return BoundText{QStringLiteral("delete from %1 where %2=%3").arg(table, column, mark),
                             {QVariant::fromValue(adodb::TypedParam{QVariant(qlonglong(id))})}};
        };
        const auto shown = [](const QList<BoundText> &statements) {
            QStringList out;
            for (const BoundText &statement : statements) {
                QStringList values;
                for (const QVariant &value : statement.values)
                    values << (value.typeId() == qMetaTypeId<adodb::TypedParam>()
                                   ? QStringLiteral("#") + value.value<adodb::TypedParam>().value.toString()
                                   : value.toString());
                out << statement.text + QStringLiteral(" | ") + values.join(u',');
            }
            return out;
        };
        QList<BoundText> statements{deleteOf(1)};
        CollectDependentDeletes(*svc, statements, "ParentID", "1", "ID", 3, "Node", "ID");
        QCOMPARE(shown(statements), shown({deleteOf(1), deleteOf(2), deleteOf(4), deleteOf(3)}));
        // A cycle of parent links ends once every row of it is collected.
        statements = {deleteOf(10)};
        CollectDependentDeletes(*svc, statements, "ParentID", "10", "ID", 3, "Node", "ID");
        QCOMPARE(shown(statements), shown({deleteOf(10), deleteOf(11), deleteOf(12)}));
        // An identifying field of another type collects nothing.
        statements.clear();
        CollectDependentDeletes(*svc, statements, "ParentID", "1", "ID", 205, "Node", "ID");
        QCOMPARE(shown(statements), QStringList());
    }

    void cascadeDelete()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createTree(svc));
        CSendData request = cascade("6");
        QCOMPARE(status(svc, request), 1);
        request = cascade("1");
        QCOMPARE(status(svc, request), 1);
        // A record that is not there deletes nothing and says so, as the plain delete does.
        request = cascade("99");
        QString message;
        QCOMPARE(status(svc, request, &message), 0);
        QCOMPARE(message, QStringLiteral("记录已不存在或已被他人修改"));
        request = cascade("10");
        QCOMPARE(status(svc, request), 1);
        QCOMPARE(rows(svc, "select ID from Node order by ID"), QStringList{"5"});

        // Text keys with quotes.
        QVERIFY(exec(svc, "insert into Folder values('O''B', '')"));
        QVERIFY(exec(svc, "insert into Folder values('c1', 'O''B')"));
        QVERIFY(exec(svc, "insert into Folder values('c2', 'c1')"));
        QVERIFY(exec(svc, "insert into Folder values('keep', 'x'' or ''1''=''1')"));
        request = cascade("O'B");
        request.TableName = "Folder";
        request.KeyField = "Code";
        request.Text6 = "Code";
        request.Text7 = "Parent";
        QCOMPARE(status(svc, request), 1);
        QCOMPARE(rows(svc, "select Code from Folder"), QStringList{"keep"});
    }

    // A row below that cannot be deleted leaves every row in place and reports the error.
    void cascadeFailureBelow()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createTree(svc));
        if (m_db.isPostgres(engine)) {
            QVERIFY(execBound(svc, "create or replace function node_guard() returns trigger as $g$ "
                                   "begin if old.id = 4 then raise exception 'row 4 is kept'; end if; "
                                   "return old; end $g$ language plpgsql", {}));
            QVERIFY(execBound(svc, "create trigger node_guard before delete on Node for each row "
                                   "execute function node_guard()", {}));
        } else {
            QVERIFY(execBound(svc, "create trigger node_guard before delete on Node when old.ID=4 "
                                   "begin select raise(abort, 'row 4 is kept'); end", {}));
        }
        CSendData request = cascade("1");
        QString message;
        QCOMPARE(status(svc, request, &message), 0);
        QVERIFY2(message.contains("row 4 is kept"), qPrintable(message));
        QCOMPARE(rows(svc, "select count(*) from Node where ID<=4"), QStringList{"4"});
    }

    // A connection that cannot begin a transaction answers Status 0 with its error text.
    void beginFailure()
    {
        SERVICE_OR_SKIP(m_db, svc);
        svc->Connection().Close();
        CSendData request = cascade("1");
        QString message;
        QCOMPARE(status(svc, request, &message), 0);
        QVERIFY(!message.isEmpty());
        request.Command = REQ_SAVE_LIST;
        request.Contents = listDocument({});
        message.clear();
        QCOMPARE(status(svc, request, &message), 0);
        QVERIFY(!message.isEmpty());
    }

    // A refused commit (a deferred constraint) is a failed save: the record is not there and
    // the attachment's files are as they were.
    void commitFailure()
    {
        SERVICE_OR_SKIP(m_db, svc);
        if (!m_db.isPostgres(engine))
            QSKIP("deferred constraints are a PostgreSQL test");
        TempHome home;
        g_process.ProgramDir = home.path();
        QVERIFY(createBills(svc, true));
        QVERIFY(exec(svc, "drop table if exists Ref"));
        QVERIFY(exec(svc, "create table Ref (ID int, BillID int references Bill(ID) deferrable "
                          "initially deferred)"));
        QVERIFY(addTrigger(svc, 12, "Bill", 5, "insert into Ref values(1, 999)"));
        QFile source(home.file("up.doc"));
        QVERIFY(source.open(QIODevice::WriteOnly) && source.write("up") == 2);
        source.close();
        CSendData upload;
        upload.Command = REQ_UPLOAD_FILE;
        upload.CtrlName = source.fileName();
        upload.KeyValue = "up.doc";
        const QString stored = svc->ExecuteRequest(&upload, {})->FileName;
        QVERIFY(!stored.isEmpty());
        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Bill";
        add.KeyField = "ID";
        add.Param = 12;
        add.CtrlName = "Bill";
        add.RunTriggers = 1;
        add.Contents = contents({{"Name", "b"}, {"Att", "up.doc:" + stored}});
        QString message;
        QCOMPARE(status(svc, add, &message), 0);
        QVERIFY2(message.contains("foreign key"), qPrintable(message));
        QCOMPARE(rows(svc, "select count(*) from Bill"), QStringList{"0"});
        QVERIFY(QFile::exists(home.file("Temporary/" + stored)));
        QVERIFY(!QFile::exists(home.file("UserData/" + stored)));
        QVERIFY(exec(svc, "drop table Ref"));
    }

    // A save whose connection dies in the middle cannot roll back: Status 0 with the reason of
    // the statement that failed first.
    void rollbackFailure()
    {
        SERVICE_OR_SKIP(m_db, svc);
        if (!m_db.isPostgres(engine))
            QSKIP("ending the own session is a PostgreSQL test");
        QVERIFY(createBills(svc, true));
        QVERIFY(addTrigger(svc, 12, "Bill", 1, "select pg_terminate_backend(pg_backend_pid())"));
        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Bill";
        add.KeyField = "ID";
        add.Param = 12;
        add.CtrlName = "Bill";
        add.RunTriggers = 1;
        add.Contents = contents({{"Name", "b"}});
        QString message;
        QCOMPARE(status(svc, add, &message), 0);
        // The script's reason, not the error of the rollback that fails after it.
        QVERIFY2(message.contains("terminating connection"), qPrintable(message));
        QVERIFY2(!message.contains("no connection to the server"), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestSavesBatches)
#include "tst_saves_batches.moc"
