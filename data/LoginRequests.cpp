/*
 * Answers the login window's requests from the database. A login runs in steps that feed each
 * other: the user row gives the department code, the code finds the department row, and the
 * department's name and code select the rights tree. The session values go to TotalsXml and the
 * tree to DataXml. Each step that fails returns early, and Status becomes 1 only when the last
 * query has opened.
 */
#include "data/LoginRequests.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/DataDocument.h"
#include "data/ReplyDocuments.h"
#include "data/ReplyValueForm.h"
#include "platform/db/AdoFilter.h"
#include "foundation/SafeLiteral.h"

#include <QXmlStreamWriter>

namespace {


// NotFound and Failed are kept apart because HandleLogin adds no message for the first, but passes
// on the database's reason for the second.
enum class UserLookup { Found, NotFound, Failed };

// The user's department code when the name and digest match a UserList row (Found); NotFound
// when they match none; Failed, with the database's reason in *failure, when the table could not
// be read: that is no wrong password.
UserLookup findUser(CDbConnection &db, const QString &userName, const QString &digest,
                    QString *groupLevel, QString *failure)
{
    // Checked before the query is built, since the driver supplies its placeholders.
    const auto connection = db.GetConnection();
    if (!db.IsOpen() || !connection || !connection->driver()) {
        const QString reason = db.GetLastError();
        *failure = QStringLiteral("不能读取用户表,数据库没有连接") + (reason.isEmpty() ? QString() : u':' + reason);
        return UserLookup::Failed;
    }
    const adodb::DbDriver *driver = connection->driver();
    // The name and digest travel as bound values beside the SQL text, so an apostrophe in a user
    // name needs no doubling here.
    const QString sql = QStringLiteral("select * from UserList where UserName=%1 and TheOption=%2")
                            .arg(driver->placeholder(1), driver->placeholder(2));
    try {
        const adodb::QueryResult result = connection->executeBound(sql, {userName, digest});
        if (result.rows.isEmpty())
            return UserLookup::NotFound;
        // A missing GroupLevel column or a NULL in it still counts as Found, with an empty code;
        // the department lookup then decides whether the login goes on. When several rows match,
        // the first one is used.
        const int column = adodb::FindColumn(result.columns, QStringLiteral("GroupLevel"));
        const QVariant value = column < 0 ? QVariant() : result.rows.first().at(column);
        *groupLevel = adodb::IsDbEmptyOrNull(value) ? QString() : value.toString();
        return UserLookup::Found;
    } catch (const adodb::DbError &error) {
        // The error is handed to db first, because the message below is read back through
        // GetLastError.
        db.ReportComError(error);
        *failure = QStringLiteral("不能读取用户表:") + db.GetLastError();
        return UserLookup::Failed;
    }
}

// writeCharacters escapes markup, so a caption such as "A & B" leaves the document well-formed.
void addItem(QXmlStreamWriter &writer, const QString &key, const QString &value)
{
    writer.writeStartElement(QStringLiteral("ITEM"));
    writer.writeAttribute(QStringLiteral("KEY"), key);
    writer.writeCharacters(value);
    writer.writeEndElement();
}

// "0" for a SQLite ("Access") database, "1" for a PostgreSQL ("SQL Server") one.
QString databaseKind(CDbConnection &db)
{
    // With no connection the answer is "0" as well.
    const auto connection = db.GetConnection();
    return connection && connection->engine() == adodb::Engine::Postgres ? QStringLiteral("1")
                                                                         : QStringLiteral("0");
}

} // namespace

void HandleListUsers(CLocalDataService &service, CSendData &request, CGetData &reply,
                     const SessionContext &)
{
    CADORecordset recordset(&service.Connection());
    if (!recordset.OpenQuery(QStringLiteral("select UserName from UserList"))) {
        reply.Message = recordset.GetLastError();
        return;
    }
    reply.Status = 1;
    reply.DataXml = SerializeRecordsetXml(request, recordset, reply);
}

void HandleLogin(CLocalDataService &service, CSendData &request, CGetData &reply,
                 const SessionContext &)
{
    CDbConnection &db = service.Connection();
    QString groupLevel;
    QString failure;
    switch (findUser(db, request.CtrlName, request.KeyValue, &groupLevel, &failure)) {
    case UserLookup::Found:
        break;
    case UserLookup::NotFound:
        return; // a wrong name or password: the login window says so
    case UserLookup::Failed:
        reply.Message = failure;
        return;
    }

    // The department code comes from the user row and not from the request. It is put into the SQL
    // as a literal, unlike the name and digest in findUser.
    CADORecordset option(&db);
    if (!option.OpenQuery(QStringLiteral("select * from UserOption where GroupLevel=%1")
                              .arg(SqlStringLiteral(groupLevel)))) {
        reply.Message = QStringLiteral("不能读取部门表:") + option.GetLastError();
        return;
    }
    // A query that opens without a row is a different case from one that fails: the user exists
    // but the department does not, so the message names both the user and the code.
    if (option.GetRecordCount() < 1) {
        reply.Message = QStringLiteral("用户%1所属的部门(编码%2)不存在,不能登录").arg(request.CtrlName, groupLevel);
        return;
    }
    option.MoveFirst();
    // Kept in a variable because it is needed twice, as the GROUPNAME item and as a condition of
    // the rights query.
    const QString groupName = option.GetFieldText(QStringLiteral("GroupName"), kDecimals, kDateAndTime);

    QString totals;
    // The writer appends to totals as it goes, so the text is complete only after EndXmlDocument
    // below.
    QXmlStreamWriter writer(&totals);
    writer.writeStartElement(QStringLiteral("DATA"));
    addItem(writer, QStringLiteral("MAYDESIGN"),
            option.GetFieldText(QStringLiteral("MayDesign"), kDecimals, kDateAndTime));
    addItem(writer, QStringLiteral("GROUPLEVEL"), groupLevel);
    addItem(writer, QStringLiteral("PARENTLEVEL"),
            option.GetFieldText(QStringLiteral("ParentLevel"), kDecimals, kDateAndTime));
    addItem(writer, QStringLiteral("AUTOSET"),
            option.GetFieldText(QStringLiteral("AutoSet"), kDecimals, kDateAndTime));
    addItem(writer, QStringLiteral("NAVIGATENAME"),
            option.GetFieldText(QStringLiteral("NavigateName"), kDecimals, kDateAndTime));
    addItem(writer, QStringLiteral("GROUPNAME"), groupName);

    CADORecordset system(&db);
    // This table is optional: if it cannot be read or has no row, its three items are left out and
    // the login goes on. LoginRights::RightsText reads a missing ISLEVEL as "0".
    if (system.OpenQuery(QStringLiteral("select * from System")) && system.GetRecordCount() > 0) {
        system.MoveFirst();
        addItem(writer, QStringLiteral("LASTTIME"),
                system.GetFieldText(QStringLiteral("LastTime"), kDecimals, kDateAndTime));
        addItem(writer, QStringLiteral("MAINWNDCAPTION"),
                system.GetFieldText(QStringLiteral("MainWndCaption"), kDecimals, kDateAndTime));
        addItem(writer, QStringLiteral("ISLEVEL"),
                system.GetFieldText(QStringLiteral("IsLevel"), kDecimals, kDateAndTime));
    }
    addItem(writer, QStringLiteral("SQLVERSION"), databaseKind(db));
    reply.TotalsXml = EndXmlDocument(writer, totals);

    // In the order of the ids, the department's own row of an id before the hidden operation
    // window's: an engine may return saved rows in another order each time.
    const QString rights = QStringLiteral(
        "select ID,ParentID,NodeName,NodeType,NodeShow,ReadOnly,NoAdd,NoDelete,CtrlSet,ShowType from ("
        "select UserFuction.ID,UserFuction.ParentID,UserFuction.NodeName,UserFuction.NodeType,"
        "UserFuction.NodeShow,UserFuction.ReadOnly,UserFuction.NoAdd,UserFuction.NoDelete,"
        "UserFuction.CtrlSet,Model.ShowType,0 as Half from UserFuction,Model where GroupName=%1 and "
        "GroupLevel=%2 and UserFuction.NodeShow<>0 and UserFuction.ID=Model.ID union all select "
        "ID,ParentID,NodeName,NodeType,1,1,1,1,NULL,1,1 from model where NodeType=5) Tree order by ID,Half")
                               .arg(SqlStringLiteral(groupName), SqlStringLiteral(groupLevel));
    // The first half of the union takes the department's shown nodes. The second adds the model
    // rows of NodeType 5 with fixed values: shown, read-only, no adding, no deleting. An id found
    // in both halves comes back as two rows, Half 0 before Half 1; Half only serves the sorting
    // and is not among the selected columns. Both arguments are filled in by one arg call, so a
    // "%2" inside a group name is not replaced.
    CADORecordset tree(&db);
    if (!tree.OpenQuery(rights)) {
        reply.Message = tree.GetLastError();
        return;
    }
    // TotalsXml is already filled when the rights query fails, so Status, not the presence of
    // session values, marks a completed login.
    reply.Status = 1;
    reply.DataXml = SerializeRecordsetXml(request, tree, reply);
}
