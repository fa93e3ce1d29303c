/*
 * Works on the designs stored as objects in the ShowObject field of model, and on the list of the
 * database's tables. The requests for one control load the whole design tree, walk it by names
 * from the root's children and, for a change, store the whole tree again. Copying a design reads
 * the source row completely before the target row is edited in a transaction. Emptying the
 * database takes its candidates from ListDatabaseTables, whose type names are made the same for
 * both engines. A handler sets Status to 1 as its last step, so an early return leaves the reply's
 * status as it came in.
 */
#include "data/NodeDesignRequests.h"

#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/EditTransaction.h"
#include "data/ObjectArchive.h"
#include "data/SystemTables.h"
#include "platform/db/AdoConnection.h"
#include "foundation/WholeWords.h"

#include <QStringList>

namespace {

// The record reached by the path from the children of root, or null when a name matches none.
CDlgFile1 *findByPath(CDlgFile1 &root, QString path)
{
    // For "Page;Edit" the first round takes "Page" and leaves "Edit", so the walk goes down to
    // that record's children. The second round takes "Edit", finds the path used up and returns
    // what it matched. The path is a copy, so the caller's text is not consumed.
    std::vector<std::unique_ptr<CDlgFile1>> *children = &root.Children;
    while (true) {
        const QString name = PopToken(path, QStringLiteral(";"));
        CDlgFile1 *match = nullptr;
        for (const auto &child : *children)
            if (child && child->Str1 == name) {
                // Among siblings of the same name the first one wins. The pointer belongs to the
                // tree under root and is valid only as long as that tree lives.
                match = child.get();
                break;
            }
        if (!match || path.isEmpty())
            return match;
        children = &match->Children;
    }
}

// The stored design of a window node, read from its row in model; null when there is none.
std::unique_ptr<CDlgFile1> readWindowDesign(CADORecordset &model, int nodeId)
{
    // On success the recordset stays open on the node's row, which HandleGetDesignByPath relies on
    // to edit the same row afterwards.
    if (nodeId <= 0 || !model.OpenQuery(QStringLiteral("select * from model where ID=%1").arg(nodeId))
        || model.GetRecordCount() <= 0)
        return nullptr;
    // ObjectAs also gives null when the field holds an object of another class, so callers test
    // one pointer for every kind of absence.
    return ObjectAs<CDlgFile1>(model.GetFieldObject(QStringLiteral("ShowObject")));
}

} // namespace

void HandleSetNodeObject(CLocalDataService &service, CSendData &request, CGetData &reply,
                         const SessionContext &)
{
    // The source number comes as text and is checked to be a decimal integer before it is
    // converted for the query.
    if (request.Param <= 0 || !IsDecimalInteger(request.KeyValue))
        return;
    CADORecordset model(&service.Connection());
    if (!model.OpenQuery(QStringLiteral("select * from model where ID=%1").arg(request.KeyValue.toInt()))
        || model.GetRecordCount() <= 0)
        return;
    // The design is an object of its own and the two types are plain copies, so they outlast the
    // source row when the recordset is closed below.
    const auto design = ObjectAs<CDlgFile1>(model.GetFieldObject(QStringLiteral("ShowObject")));
    int nodeType = 0;
    int showType = 0;
    model.GetFieldInt(QStringLiteral("NodeType"), nodeType);
    model.GetFieldInt(QStringLiteral("ShowType"), showType);
    if (!design)
        return;
    // The same recordset is opened again for the target row, so the source query has to be
    // finished first.
    model.Close();
    CDbConnection &db = service.Connection();
    // The target's row in model and its rows in UserFuction change together. Each failure leaves
    // the lambda before Status becomes 1.
    RunEditTransaction(db, reply, [&] {
        if (!model.OpenQuery(QStringLiteral("select * from model where ID=%1").arg(request.Param))
            || model.GetRecordCount() <= 0)
            return;
        model.Edit();
        // The chain stops at the first step that fails, so Update runs only when all three fields
        // were set. CancelUpdate then ends the edit begun above.
        if (!model.SetFieldObject(design.get(), QStringLiteral("ShowObject"))
            || !model.SetFieldShort(QStringLiteral("NodeType"), short(nodeType))
            || !model.SetFieldShort(QStringLiteral("ShowType"), short(showType)) || !model.Update()) {
            model.CancelUpdate();
            return;
        }
        // The departments' rights rows of the node follow its new type, as a saved design's do.
        if (!ExecuteBound(db, QStringLiteral("update UserFuction set NodeType=? where ID=?"),
                          {nodeType, request.Param}))
            return;
        // The caller learns the copied node type from RecordCount; it is no count of rows here.
        reply.RecordCount = nodeType;
        reply.Status = 1;
    });
}


int DesignKindAtPath(CLocalDataService &service, int nodeId, const QString &path)
{
    CADORecordset model(&service.Connection());
    const auto design = readWindowDesign(model, nodeId);
    // The control lives inside design, so only its Kind leaves the function, not the pointer.
    const CDlgFile1 *control = design ? findByPath(*design, path) : nullptr;
    return control ? control->Kind : -2;
}

void HandleGetDesignByPath(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &)
{
    CADORecordset model(&service.Connection());
    auto design = readWindowDesign(model, request.Param);
    if (!design)
        return;
    // The control is changed in place within the tree, which is why storing design below also
    // stores the new text.
    if (CDlgFile1 *control = findByPath(*design, request.CtrlName))
        control->Str27 = request.Contents;
    // The design is stored also when the walk changed nothing.
    model.Edit();
    if (model.SetFieldObject(design.get(), QStringLiteral("ShowObject")) && model.Update())
        reply.Status = 1;
    else
        model.CancelUpdate();
}

QList<QPair<QString, QString>> ListDatabaseTables(CDbConnection &db)
{
    QList<QPair<QString, QString>> tables;
    const auto connection = db.GetConnection();
    // A closed connection gives an empty list, the same as a failed query, so callers cannot tell
    // either from a database without tables.
    if (!db.IsOpen() || !connection)
        return tables;
    adodb::QueryResult result;
    if (connection->engine() == adodb::Engine::Postgres) {
        if (!QueryBound(db,
                        QStringLiteral("select table_name,table_type from information_schema.tables "
                                       "where table_schema=current_schema() order by table_name"),
                        {}, result))
            return tables;
        for (const adodb::Row &row : result.rows) {
            // PostgreSQL says "BASE TABLE" where the SQLite branch says "TABLE". Renaming it lets
            // HandleClearDatabase test for one word on both engines; other types pass through
            // unchanged.
            const QString type = row.at(1).toString();
            tables.append({row.at(0).toString(),
                           type == QLatin1String("BASE TABLE") ? QStringLiteral("TABLE") : type});
        }
        return tables;
    }
    if (!QueryBound(db,
                    QStringLiteral("select name,type from sqlite_master where type in "
                                   "('table','view') order by name"),
                    {}, result))
        return tables;
    for (const adodb::Row &row : result.rows) {
        const QString name = row.at(0).toString();
        QString type = row.at(1).toString() == QLatin1String("view") ? QStringLiteral("VIEW")
                                                                     : QStringLiteral("TABLE");
        // The engine's own tables (sqlite_sequence and the like).
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            type = QStringLiteral("SYSTEM TABLE");
        // sqlite_sequence has type 'table' in sqlite_master but is listed as "SYSTEM TABLE", so
        // HandleClearDatabase passes over it.
        tables.append({name, type});
    }
    return tables;
}

void HandleClearDatabase(CLocalDataService &service, CSendData &, CGetData &reply,
                         const SessionContext &)
{
    CDbConnection &db = service.Connection();
    // The list is complete before the first delete runs, so no schema query is open while rows are
    // removed. Views and the program's own system tables are skipped.
    for (const auto &[name, type] : ListDatabaseTables(db)) {
        if (type != QLatin1String("TABLE") || IsSystemTable(name))
            continue;
        // A table that cannot be emptied keeps its rows; the others are still emptied.
        db.Execute(QStringLiteral("delete from %1").arg(adodb::DbDriver::quoteIdentifier(name)));
    }
    reply.Status = 1;
}
