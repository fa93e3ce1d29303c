/*
 * Deletes one record and, when the request names both relation fields, the rows below it in the
 * same table. HandleCascadeDelete opens the transaction, reads the record, puts its delete first
 * in the list and lets CollectDependentDeletes append those of the rows below. Only when the list
 * is complete does the handler run it. The collection returns nothing: a failure reaches the
 * handler as the connection's last error, which is therefore cleared before the call and read
 * after it.
 */
#include "data/CascadeDelete.h"

#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/KeyStatements.h"
#include "data/KeyValueList.h"
#include "data/RecordSaveRequests.h"
#include "data/ReplyValueForm.h"
#include "data/RequestNames.h"
#include "data/SaveTransaction.h"
#include "foundation/SafeLiteral.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/DbValue.h"

#include <QSet>

#include <vector>

namespace {

const QString kRecordGone = RecordGoneText();

struct ChildRow {
    BoundText deleteStatement;
    QString identity; // the value its own children refer to
};

// The rows below one level, as one collection step reads them.
struct Level {
    QList<ChildRow> rows;
    // Index of the row to visit next; it keeps its place while deeper levels lie above this one on
    // the stack.
    qsizetype next = 0;
};

// What tells two delete statements apart: the text and each bound value with its type.
QString statementIdentity(const BoundText &statement)
{
    // The zero character keeps neighbouring values apart, so "ab","c" and "a","bc" differ; the
    // type id keeps a number 5 apart from a text "5".
    QString identity = statement.text;
    for (const QVariant &value : statement.values) {
        const QVariant plain = value.typeId() == qMetaTypeId<adodb::TypedParam>() ? value.value<adodb::TypedParam>().value
                                                                                  : value;
        const QString text = plain.typeId() == qMetaTypeId<adodb::DecimalText>() ? plain.value<adodb::DecimalText>().text
                                                                                 : plain.toString();
        identity += QChar(0) + QString::number(plain.typeId()) + u':' + text;
    }
    return identity;
}

} // namespace

void CollectDependentDeletes(CLocalDataService &service, QList<BoundText> &statements,
                             const QString &childLink, const QString &parentValue,
                             const QString &identifyingField, int type, const QString &table,
                             const QString &keyFields)
{
    // Sets no error, so the handler then deletes the record alone.
    if (!IsNumberKeyType(type) && !IsQuotedKeyType(type))
        return;
    // The table and the link field as the catalogue names them; a name that is not the
    // database's collects nothing (the reason is the connection's last error).
    CDbConnection &db = service.Connection();
    QString quoted;
    QString link;
    {
        CADORecordset columns(&db);
        QString refusal;
        if (!OpenCatalogTable(db, columns, table, &quoted))
            return;
        link = CatalogColumn(columns, childLink, table, &refusal);
        if (link.isEmpty()) {
            db.SetLastError(refusal);
            return;
        }
    }
    const auto connection = db.GetConnection();
    if (!connection || !connection->driver())
        return;
    const QString placeholder = connection->driver()->placeholder(1);
    auto childrenOf = [&](const QString &value) {
        Level level;
        CADORecordset rows(&db);
        // The three-argument arg() fills all places in one pass, so a percent sign inside a name
        // is not taken for a place. A select that fails gives an empty level.
        if (!rows.OpenOne(QStringLiteral("select * from %1 where %2=%3").arg(quoted, link, placeholder),
                          {KeyValueParameter(type, KeyListValue{value, false})})
            || !rows.IsOpen())
            return level;
        for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
            const QString keys = GetKeyValues(rows, keyFields);
            level.rows.append({BuildKeyDelete(service, table, keyFields, keys),
                               rows.GetFieldText(identifyingField, kDecimals, kDateAndTime)});
        }
        rows.Close();
        return level;
    };

    QSet<QString> collected;
    // The caller's statements count as collected: the record's own delete is in the list already,
    // so a row below that names it as its child adds nothing.
    for (const BoundText &statement : std::as_const(statements))
        collected.insert(statementIdentity(statement));
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack. With
    // rows 2 and 3 below 1, and 4 below 2, the list becomes 1, 2, 4, 3.
    std::vector<Level> stack;
    stack.push_back(childrenOf(parentValue));
    while (!stack.empty()) {
        Level &top = stack.back();
        if (top.next >= top.rows.size()) {
            stack.pop_back();
            continue;
        }
        // A copy, because the push_back below may move the levels and leave the reference top
        // dangling.
        const ChildRow row = top.rows.at(top.next++);
        const QString identity = statementIdentity(row.deleteStatement);
        if (collected.contains(identity))
            continue;
        collected.insert(identity);
        statements.append(row.deleteStatement);
        stack.push_back(childrenOf(row.identity));
    }
}

void HandleCascadeDelete(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &)
{
    if (!RecordRequestNamesItsRow(request, reply))
        return;
    // The statements are collected inside the transaction: a name the catalogue refuses stops
    // the request before any delete runs.
    SaveTransaction transaction(service);
    if (!transaction.Begin(reply))
        return;
    QList<BoundText> statements;
    bool collected = true;
    {
        CADORecordset record(&service.Connection());
        const BoundText select =
            BuildKeySelect(service, request.TableName, request.KeyField, request.KeyValue);
        // An empty select text means that no statement could be built from the key; the request
        // then ends with Status 0.
        collected = !select.text.isEmpty() && record.OpenOne(select);
        // A key that names no record deletes nothing: no success, as for a plain delete.
        if (collected && (!record.IsOpen() || record.GetRecordCount() == 0)) {
            reply.Message = kRecordGone;
            collected = false;
        }
        if (collected) {
            record.MoveFirst();
            statements.append(
                BuildKeyDelete(service, request.TableName, request.KeyField, request.KeyValue));
            // Without both relation fields only the record itself goes.
            const bool tree = !request.Text6.trimmed().isEmpty() && !request.Text7.trimmed().isEmpty();
            QString refusal;
            if (tree && CatalogColumn(record, request.Text6, request.TableName, &refusal).isEmpty()) {
                service.Connection().SetLastError(refusal);
                collected = false;
            }
            // Value and type are taken while the record is still open; the collection needs both
            // after Close.
            const QString value = record.GetFieldText(request.Text6, kDecimals, kDateAndTime);
            const int type = record.GetFieldType(request.Text6);
            record.Close();
            if (collected && tree) {
                service.Connection().ClearLastError();
                CollectDependentDeletes(service, statements, request.Text7, value, request.Text6, type,
                                        request.TableName, request.KeyField);
                collected = service.Connection().GetLastError().isEmpty();
            }
        }
    }
    // Status is also the loop's condition, so the first failing statement keeps the later ones
    // from running.
    reply.Status = collected ? 1 : 0;
    for (qsizetype i = 0; i < statements.size() && reply.Status; ++i) {
        qint64 deleted = 0;
        if (!service.Connection().ExecuteOne(statements.at(i), &deleted)) {
            reply.Status = 0;
        } else if (i == 0 && deleted == 0) {
            // Another session deleted the record after it was read.
            reply.Message = kRecordGone;
            reply.Status = 0;
        }
    }
    // Reached with Status 0 as well, so that a transaction once begun is also finished.
    transaction.Finish(reply);
}
