/*
 * Turns the rule settings of one control into write requests and reads trigger rows back into a
 * list. Both save functions only lay out their column items and pass them to saveRule, which
 * checks the keys, has insertAllowed look for clashes before an insert and then sends one request.
 * The clash check and the list filler share readControlRows, which puts the window id into the
 * query unquoted, so both paths test the id with IsDecimalInteger first.
 */
#include "designer/TriggerStore.h"

#include "data/BoundStatement.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/SafeLiteral.h"
#include "platform/Prompt.h"

#include <QTableWidget>

namespace {

enum { OpDelete = 0, OpInsert = 1, OpUpdate = 2 };

// The rows (upper-case column -> text) of the control's rules in a table; false when the query
// failed.
bool readControlRows(const QString &table, const QString &columns, const QString &windowId,
                     const QString &ctrlName, QList<QHash<QString, QString>> *rows)
{
    // The control name is quoted by SqlStringLiteral but the id is not, so a caller must already
    // have tested the id. Passing all four values to one arg call substitutes them in a single
    // pass: a control name containing "%2" stays as typed.
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select %1 from %2 where ID=%3 and CtrlName=%4")
                      .arg(columns, table, windowId, SqlStringLiteral(ctrlName));
    CGetData reply;
    // A delivered reply with another status counts as failure too, and *rows then keeps what the
    // caller had in it.
    if (!SendRequest(reply, request) || reply.Status != 1)
        return false;
    *rows = ReplyTextRows(reply.DataXml);
    return true;
}

// An insert is refused before it is sent when the control already has a rule of that name
// (updates find their row by the name) or of that moment (the table's key), and says which.
bool insertAllowed(const QString &table, const QString &windowId, const QString &ctrlName,
                   const QString &name, const QString &moment)
{
    QList<QHash<QString, QString>> rows;
    if (!readControlRows(table, QStringLiteral("Name,STime"), windowId, ctrlName, &rows))
        return true; // the insert itself reports what went wrong
    // The first clashing row in reply order decides, and within a row the name is tested before
    // the moment. Names must match exactly, while moments are compared trimmed: a stored "2 "
    // clashes with a new "2".
    for (const auto &row : std::as_const(rows)) {
        QString refusal;
        if (row.value(QStringLiteral("NAME")) == name)
            refusal = QStringLiteral("控件%1已有名为\"%2\"的设置,请换一个名称").arg(ctrlName, name);
        else if (row.value(QStringLiteral("STIME")).trimmed() == moment.trimmed())
            refusal = QStringLiteral("控件%1在此触发时刻已有设置(\"%2\"),每个时刻只能设置一个")
                          .arg(ctrlName, row.value(QStringLiteral("NAME")));
        if (!refusal.isEmpty()) {
            platform::prompt().messageBox(nullptr, refusal, QStringLiteral("提示"), platform::MB_OK);
            return false;
        }
    }
    return true;
}

int saveRule(int command, const QString &table, int operation, const QString &windowId,
             const QString &ctrlName, const QString &name, const QString &moment,
             const QList<QPair<QString, QString>> &items)
{
    if (windowId.isEmpty() || ctrlName.isEmpty() || moment.isEmpty())
        return 0;
    // Only an insert puts the id into query text here; delete and update send it as a document
    // item. The digit test must stay left of insertAllowed, since short-circuiting is what keeps a
    // non-numeric id out of the query.
    if (operation == OpInsert
        && (!IsDecimalInteger(windowId) || !insertAllowed(table, windowId, ctrlName, name, moment)))
        return 0;
    CSendData request;
    request.Command = command;
    request.Param = operation;
    request.Contents = KeyValueDocument(items);
    CGetData reply;
    return SendWriteRequest(reply, request) && reply.Status == 1 ? 1 : 0;
}

} // namespace

int SaveTriggerItem(int operation, const QString &windowId, const QString &ctrlName,
                    const QString &name, const QString &moment, const QString &statement)
{
    // The table name serves only the clash query; the write request itself is told apart by its
    // command code.
    return saveRule(REQ_EDIT_TRIGGER, QStringLiteral("TheTrigger"), operation, windowId, ctrlName,
                    name, moment,
                    {{QStringLiteral("ID"), windowId},
                     {QStringLiteral("CTRLNAME"), ctrlName},
                     {QStringLiteral("NAME"), name},
                     {QStringLiteral("SQLTEXT"), statement},
                     {QStringLiteral("STIME"), moment}});
}

int SaveSqlCalItem(int operation, const QString &windowId, const QString &ctrlName,
                   const QString &name, const QString &moment, const QString &command,
                   const QString &shift, const QString &result)
{
    return saveRule(REQ_EDIT_SQLCAL, QStringLiteral("SQLCal"), operation, windowId, ctrlName, name,
                    moment,
                    {{QStringLiteral("ID"), windowId},
                     {QStringLiteral("CtrlName"), ctrlName},
                     {QStringLiteral("Name"), name},
                     {QStringLiteral("Command"), command},
                     {QStringLiteral("STime"), moment},
                     {QStringLiteral("Result"), result},
                     {QStringLiteral("Shift"), shift}});
}

void LoadControlTriggers(QTableWidget *list, const QString &windowId, const QString &ctrlName)
{
    if (!list || windowId.isEmpty() || ctrlName.isEmpty())
        return;
    // Cleared before the id test, so a non-numeric id also leaves an empty list instead of the
    // previous control's triggers.
    list->setRowCount(0);
    QList<QHash<QString, QString>> rows;
    if (!IsDecimalInteger(windowId)
        || !readControlRows(QStringLiteral("TheTrigger"), QStringLiteral("Name,STime,SQLText"),
                            windowId, ctrlName, &rows))
        return;
    for (const auto &row : std::as_const(rows)) {
        const int at = list->rowCount();
        list->insertRow(at);
        // Keys are upper case because readControlRows returns them so: the selected SQLText is
        // found as SQLTEXT.
        const char *columns[] = {"NAME", "STIME", "SQLTEXT"};
        for (int i = 0; i < 3 && i < list->columnCount(); ++i)
            list->setItem(at, i, new QTableWidgetItem(row.value(QLatin1String(columns[i]))));
    }
}
