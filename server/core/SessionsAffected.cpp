/*
 * Works out whose sessions a rights-changing request would end. SessionsAffectedBy fills an
 * AffectedSessions by request code, reading names and department codes from the database where the
 * request carries only a row key; Matches then tests one session against that result.
 * ChangesRights lists the same codes as the switch in SessionsAffectedBy, so a new code belongs in
 * both.
 */
#include "server/core/SessionsAffected.h"

#include "data/BoundStatement.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/RequestCode.h"
#include "data/SessionContext.h"

namespace {

// The first column of the row of table whose AutoID is the request's key; empty when none.
QString columnOfRow(CDbConnection &db, const QString &column, const QString &table,
                    const QString &autoId)
{
    adodb::QueryResult result;
    // The key is checked before any query runs and is then bound; column and table go into the
    // text, since names cannot be bound, and so must stay literals of the callers.
    if (!IsDecimalInteger(autoId)
        || !QueryBound(db, QStringLiteral("select %1 from %2 where AutoID=?").arg(column, table),
                       {autoId.toInt()}, result)
        || result.rows.isEmpty())
        return {};
    return result.rows.first().value(0).toString();
}

} // namespace

bool AffectedSessions::Matches(const SessionContext &session) const
{
    if (all || userNames.contains(session.UserName))
        return true;
    // Without the emptiness test every session would match, because each string starts with an
    // empty prefix.
    if (!departmentPrefix.isEmpty() && session.UserLevel.startsWith(departmentPrefix))
        return true;
    // With unlessMayDesign 1, a department session with MayDesign 0 matches and one with MayDesign
    // 1 goes on; with -1 both match.
    return departments.contains(session.UserLevel)
        && (unlessMayDesign < 0 || (session.MayDesign != 0) != (unlessMayDesign != 0));
}

bool ChangesRights(int code)
{
    switch (code) {
    case REQ_DELETE_GROUP:
    case REQ_RENAME_USER:
    case REQ_DELETE_USER:
    case REQ_SET_GROUP_OPTIONS:
    case REQ_MOVE_USERS:
    case REQ_RESET_RIGHTS:
    case REQ_SAVE_GROUP_RIGHTS:
    case REQ_SET_PASSWORD:
        return true;
    default:
        return false;
    }
}

AffectedSessions SessionsAffectedBy(CDbConnection &db, const CSendData &request)
{
    AffectedSessions affected;
    // An empty code stays out of the list, or it would match sessions whose UserLevel is empty.
    const auto addDepartment = [&](const QString &code) {
        if (!code.isEmpty())
            affected.departments.append(code);
    };
    const auto addUser = [&](const QString &name) {
        if (!name.isEmpty())
            affected.userNames.append(name);
    };
    switch (request.Command) {
    case REQ_DELETE_GROUP:
        affected.departmentPrefix = request.KeyValue;
        break;
    case REQ_RENAME_USER:
    case REQ_DELETE_USER:
        addUser(columnOfRow(db, QStringLiteral("UserName"), QStringLiteral("UserList"),
                            request.KeyValue));
        break;
    case REQ_MOVE_USERS:
        addUser(request.TableName);
        break;
    case REQ_SET_PASSWORD:
        addUser(request.KeyValue);
        break;
    case REQ_SET_GROUP_OPTIONS:
        addDepartment(columnOfRow(db, QStringLiteral("GroupLevel"), QStringLiteral("UserOption"),
                                  request.KeyValue));
        affected.unlessMayDesign = request.StampGroupLevel != 0 ? 1 : 0;
        break;
    case REQ_SAVE_GROUP_RIGHTS:
        addDepartment(columnOfRow(db, QStringLiteral("GroupLevel"), QStringLiteral("UserFuction"),
                                  request.KeyValue));
        // The department stored in the row and the one named in the contents are both added, so
        // both are covered where they differ; a duplicate does no harm.
        for (const auto &[key, value] : ReadKeyValueItems(request.Contents, true))
            if (key.compare(QLatin1String("GroupLevel"), Qt::CaseInsensitive) == 0)
                addDepartment(value);
        break;
    case REQ_RESET_RIGHTS:
        affected.all = true;
        break;
    default:
        break;
    }
    return affected;
}
