#include "data/CascadeDelete.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/KeyStatements.h"
#include "data/KeyValueList.h"
#include "data/ReplyValueForm.h"
#include "data/SaveTransaction.h"
#include "foundation/SafeLiteral.h"

#include <QSet>

#include <vector>

namespace {


struct ChildRow {
    QString deleteStatement;
    QString identity; // the value its own children refer to
};

// The rows below one level, as one collection step reads them.
struct Level {
    QList<ChildRow> rows;
    qsizetype next = 0;
};

} // namespace

void CollectDependentDeletes(CLocalDataService &service, QStringList &statements,
                             const QString &childLink, const QString &parentValue,
                             const QString &identifyingField, int type, const QString &table,
                             const QString &keyFields)
{
    if (!IsNumberKeyType(type) && !IsQuotedKeyType(type))
        return;
    auto childrenOf = [&](const QString &value) {
        Level level;
        const QString literal =
            IsNumberKeyType(type) && IsPlainNumber(value) ? value : SqlStringLiteral(value);
        CADORecordset rows(&service.Connection());
        if (!rows.OpenQuery(QStringLiteral("select * from %1 where %2=%3")
                                .arg(table, childLink, literal))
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

    QSet<QString> collected(statements.cbegin(), statements.cend());
    std::vector<Level> stack;
    stack.push_back(childrenOf(parentValue));
    while (!stack.empty()) {
        Level &top = stack.back();
        if (top.next >= top.rows.size()) {
            stack.pop_back();
            continue;
        }
        const ChildRow row = top.rows.at(top.next++);
        if (collected.contains(row.deleteStatement))
            continue;
        collected.insert(row.deleteStatement);
        statements.append(row.deleteStatement);
        stack.push_back(childrenOf(row.identity));
    }
}

void HandleCascadeDelete(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &)
{
    QStringList statements;
    {
        CADORecordset record(&service.Connection());
        const QString select =
            BuildKeySelect(service, request.TableName, request.KeyField, request.KeyValue);
        if (record.OpenQuery(select) && record.IsOpen() && record.GetRecordCount() > 0) {
            record.MoveFirst();
            statements.append(
                BuildKeyDelete(service, request.TableName, request.KeyField, request.KeyValue));
            const QString value = record.GetFieldText(request.Text6, kDecimals, kDateAndTime);
            const int type = record.GetFieldType(request.Text6);
            record.Close();
            CollectDependentDeletes(service, statements, request.Text7, value, request.Text6, type,
                                    request.TableName, request.KeyField);
        }
    }
    SaveTransaction transaction(service);
    if (!transaction.Begin(reply))
        return;
    reply.Status = 1;
    for (const QString &statement : std::as_const(statements))
        if (!service.Connection().Execute(statement)) {
            reply.Status = 0;
            break;
        }
    transaction.Finish(reply);
}
