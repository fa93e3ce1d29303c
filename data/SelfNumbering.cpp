#include "data/SelfNumbering.h"

#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/StatementLiteral.h"
#include "platform/db/AdoTypes.h"

namespace {

// The class of the advisory locks that guard a table's numbering (the first key of the lock).
constexpr int kNumberingLockClass = 0x4C4E; // "LN"

// Takes the lock of the table's numbering until the transaction ends, so that the rule of the
// next add of any session reads the table only after this add is committed or rolled back: two
// adds never get one number. A SQLite save holds the database's write lock from its start
// (BEGIN IMMEDIATE), which does the same; PostgreSQL reads at read committed with nothing held.
bool lockNumbering(CDbConnection &connection, const QString &table)
{
    const auto engine = connection.GetConnection();
    if (!engine || engine->engine() != adodb::Engine::Postgres)
        return true;
    try {
        engine->executeBound(QStringLiteral("select pg_advisory_xact_lock($1, hashtext($2))"),
                             {kNumberingLockClass, table.toLower()});
    } catch (const adodb::DbError &error) {
        connection.ReportComError(error);
        return false;
    }
    return true;
}

} // namespace

bool ApplySelfNumbering(CLocalDataService &service, CADORecordset &recordset,
                        const CSendData &request, QString *number)
{
    if (request.AutoField.isEmpty() || request.AutoRule.isEmpty())
        return true;
    if (!lockNumbering(service.Connection(), request.TableName))
        return false;
    QString rule = request.AutoRule;
    QString refusal;
    FillParamsFromContents(rule, request.Contents, StatementLiteral(service.Connection()), &refusal);
    if (!refusal.isEmpty()) {
        service.Connection().SetLastError(refusal);
        return false;
    }
    CADORecordset numbering(&service.Connection());
    if (!numbering.OpenQuery(rule) || !numbering.IsOpen() || numbering.IsEOF())
        return false;
    const QString value = numbering.GetFieldTextAt(0, 6, 1);
    if (!adodb::IsTextType(recordset.GetFieldType(request.AutoField)))
        return false;
    if (!recordset.SetFieldString(request.AutoField, value))
        return false;
    *number = value;
    return true;
}
