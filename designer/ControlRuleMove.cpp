#include "designer/ControlRuleMove.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/SafeLiteral.h"

#include <QString>

namespace {

enum { MoveDelete = 0, MoveInsert = 1, MoveUpdate = 2 };

// The rows (upper-case column -> text) of the control's rules in a table.
bool readRuleRows(const QString &table, int windowId, const QString &control,
                  QList<QHash<QString, QString>> *rows)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select * from %1 where ID=%2 and CtrlName=%3")
                      .arg(table)
                      .arg(windowId)
                      .arg(SqlStringLiteral(control));
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return false;
    *rows = ReplyTextRows(reply.DataXml);
    return true;
}

bool sendEdit(int command, int operation, const QList<QPair<QString, QString>> &items,
              const QString &keyValue = QString())
{
    CSendData request;
    request.Command = command;
    request.Param = operation;
    request.KeyValue = keyValue;
    request.Contents = KeyValueDocument(items);
    CGetData reply;
    return SendRequest(reply, request) && reply.Status == 1;
}

// One keyed rule table (codes 71 and 72): keys are the document keys of id, control, name and
// moment, then the further columns; columns the reply's upper-case names in the same order.
bool moveKeyedRules(int command, const QString &table, const QStringList &keys,
                    const QStringList &columns, int windowId, const QString &from,
                    const QString &to)
{
    QList<QHash<QString, QString>> rows;
    if (!readRuleRows(table, windowId, from, &rows))
        return false;
    bool allMoved = true;
    for (const auto &row : std::as_const(rows)) {
        QList<QPair<QString, QString>> moved = {{keys.at(0), QString::number(windowId)},
                                                {keys.at(1), to}};
        for (qsizetype i = 2; i < keys.size(); ++i)
            moved.append({keys.at(i), row.value(columns.at(i))});
        const QString moment = row.value(QStringLiteral("STIME"));
        if (!sendEdit(command, MoveInsert, moved)) {
            allMoved = false;
            continue;
        }
        // The old row goes by window, control and moment.
        allMoved &= sendEdit(command, MoveDelete,
                             {{keys.at(0), QString::number(windowId)}, {keys.at(1), from},
                              {keys.at(3), moment}});
    }
    return allMoved;
}

} // namespace

bool MoveControlRules(int windowId, const QString &from, const QString &to)
{
    if (windowId < 0 || from.isEmpty() || to.isEmpty() || from == to)
        return false;
    bool moved = moveKeyedRules(REQ_EDIT_TRIGGER, QStringLiteral("TheTrigger"),
                                {QStringLiteral("ID"), QStringLiteral("CTRLNAME"), QStringLiteral("NAME"),
                                 QStringLiteral("STIME"), QStringLiteral("SQLTEXT")},
                                {QStringLiteral("ID"), QStringLiteral("CTRLNAME"), QStringLiteral("NAME"),
                                 QStringLiteral("STIME"), QStringLiteral("SQLTEXT")},
                                windowId, from, to);
    moved &= moveKeyedRules(REQ_EDIT_SQLCAL, QStringLiteral("SQLCal"),
                            {QStringLiteral("ID"), QStringLiteral("CtrlName"), QStringLiteral("Name"),
                             QStringLiteral("STime"), QStringLiteral("Command"), QStringLiteral("Result"),
                             QStringLiteral("Shift")},
                            {QStringLiteral("ID"), QStringLiteral("CTRLNAME"), QStringLiteral("NAME"),
                             QStringLiteral("STIME"), QStringLiteral("COMMAND"), QStringLiteral("RESULT"),
                             QStringLiteral("SHIFT")},
                            windowId, from, to);
    // Text-message rules are rows of their own (AutoID): they only change their control name.
    QList<QHash<QString, QString>> messages;
    if (!readRuleRows(QStringLiteral("Msg"), windowId, from, &messages))
        return false;
    for (const auto &row : std::as_const(messages))
        moved &= sendEdit(REQ_EDIT_MSG, MoveUpdate, {{QStringLiteral("CtrlName"), to}},
                          row.value(QStringLiteral("AUTOID")));
    return moved;
}
