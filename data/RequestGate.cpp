/*
 * Decides for each request code whether a token is needed, whether it counts against the session's
 * share, and by which road it runs. SessionRoadOf is the central decision: it settles codes
 * without a session, then password changes, then sessions with the design right, and only then the
 * two narrow exceptions. Those exceptions look into the database, so their checks need a
 * connection with full rights. What is left is refused or restricted according to
 * NeedsDesignRight.
 */
#include "data/RequestGate.h"

#include "data/BoundStatement.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/NodeDesignRequests.h"
#include "data/RequestCode.h"
#include "data/SessionContext.h"
#include "foundation/XmlItems.h"

namespace {

// The ControlKind of the data grid.
constexpr int kGridKind = 8;
constexpr int kUpdate = 2;

} // namespace

bool NeedsSessionToken(int code)
{
    return code != REQ_LIST_USERS && code != REQ_LOGIN && code != REQ_RELOGIN;
}

bool CountsAgainstShare(int code)
{
    // The codes that need no token belong to no session yet, so they have no share to count
    // against.
    return NeedsSessionToken(code) && code != REQ_KEEP_ALIVE && code != REQ_LOGOUT;
}

int SessionShareOf(int threads)
{
    // Integer division: 8 threads give 4 and 5 give 2, while 1 gives 0 and is raised to 1 so that
    // a session can still run something.
    return qMax(1, threads / 2);
}

bool NeedsDesignRight(int code)
{
    // A code not listed here falls to the restricted road for sessions without the design right,
    // so a new administration code must be added. REQ_SET_PASSWORD is absent because SessionRoadOf
    // settles it earlier.
    switch (code) {
    case REQ_DELETE_GROUP:
    case REQ_ADD_USER:
    case REQ_RENAME_USER:
    case REQ_DELETE_USER:
    case REQ_SET_GROUP_OPTIONS:
    case REQ_MOVE_USERS:
    case REQ_RESET_RIGHTS:
    case REQ_ADD_GROUP:
    case REQ_RENAME_GROUP:
    case REQ_SAVE_GROUP_RIGHTS:
    case REQ_EDIT_AUTO:
    case REQ_EDIT_MODEL_NODE:
    case REQ_EDIT_MSG:
    case REQ_EDIT_NAVIGATE:
    case REQ_EDIT_SQLCAL:
    case REQ_EDIT_TRIGGER:
    case REQ_DELETE_CONTROL_RULES:
    case REQ_SET_NODE_OBJECT:
    case REQ_CLEAR_DATABASE:
    case REQ_GET_DESIGN_BY_PATH:
    case REQ_SET_REPORT_HEIGHT:
        return true;
    default:
        return false;
    }
}

bool IsDepartmentReminderUpdate(CDbConnection &db, const CSendData &request,
                                const SessionContext &session)
{
    // KeyValue is checked as a number here because it is converted with toInt below, which would
    // turn other text into 0.
    if (request.Param != kUpdate || !IsDecimalInteger(request.KeyValue))
        return false;
    const auto items = ReadKeyValueItems(request.Contents, false);
    // Without this test a request that names no columns would pass the loop below, which only
    // looks for a forbidden one.
    if (items.isEmpty())
        return false;
    // One other column is enough to refuse: Parameter with StartTime passes, Parameter with
    // AutoSet does not.
    for (const auto &[key, value] : items)
        if (key.compare(QLatin1String("Parameter"), Qt::CaseInsensitive) != 0
            && key.compare(QLatin1String("StartTime"), Qt::CaseInsensitive) != 0)
            return false;
    adodb::QueryResult transaction;
    // The transaction must exist with type 0, whatever the department's assignment says; a failed
    // query counts as a no.
    if (!QueryBound(db, QStringLiteral("select AutoID from Auto where AutoID=? and TransactionType=0"),
                    {request.KeyValue.toInt()}, transaction)
        || transaction.rows.isEmpty())
        return false;
    adodb::QueryResult department;
    if (!QueryBound(db, QStringLiteral("select AutoSet from UserOption where GroupLevel=?"),
                    {session.UserLevel}, department)
        || department.rows.isEmpty())
        return false;
    const QString autoSet = department.rows.first().value(0).toString();
    if (autoSet.trimmed().isEmpty())
        return true; // no assignment made: the department receives every prompt transaction
    QList<XmlItem> assigned;
    // An assignment that cannot be read grants nothing, unlike an empty one, which grants every
    // prompt transaction.
    if (!ReadXmlItems(autoSet, &assigned))
        return false;
    for (const XmlItem &item : std::as_const(assigned))
        if (item.intAttribute(QStringLiteral("AUTOID")) == request.KeyValue.toInt())
            return true;
    return false;
}

bool IsGridLayoutStore(CLocalDataService &service, const CSendData &request, const SessionContext &session)
{
    if (DesignKindAtPath(service, request.Param, request.CtrlName) != kGridKind)
        return false;
    // The window is the department's as its login tree gives it: a row of its own that shows
    // the node, or a hidden operation window (type 5), which every department has.
    adodb::QueryResult granted;
    // Either half of the union is enough. The four values fill the question marks in order, so the
    // node's ID is given twice, first and last.
    return QueryBound(service.Connection(),
                      QStringLiteral("select ID from UserFuction where ID=? and GroupName=? and GroupLevel=? "
                                     "and NodeShow<>0 union all select ID from model where ID=? and NodeType=5"),
                      {request.Param, session.GroupName, session.UserLevel, request.Param}, granted)
        && !granted.rows.isEmpty();
}

SessionRoad SessionRoadOf(CLocalDataService &service, CSendData &request,
                          const SessionContext &session)
{
    const int code = request.Command;
    if (!NeedsSessionToken(code))
        return SessionRoad::Full;
    if (code == REQ_SET_PASSWORD) {
        // An exact comparison: a name that differs only in case counts as another user's and needs
        // the design right.
        const bool own = request.KeyValue == session.UserName;
        if (!own && !session.MayDesign)
            return SessionRoad::Refused;
        // One's own password: the session proved the old digest at login; the department is the
        // session's, whatever the request says.
        if (own)
            request.TableName = session.UserLevel;
        return SessionRoad::Full;
    }
    if (session.MayDesign)
        return SessionRoad::Full;
    // Must come before the last line, because both codes are also in NeedsDesignRight and would be
    // refused there. Each check queries the database only for its own code.
    if ((code == REQ_EDIT_AUTO && IsDepartmentReminderUpdate(service.Connection(), request, session))
        || (code == REQ_GET_DESIGN_BY_PATH && IsGridLayoutStore(service, request, session)))
        return SessionRoad::Full;
    // For a session without the design right, REQ_DELETE_GROUP ends here as refused and REQ_QUERY
    // as restricted.
    return NeedsDesignRight(code) ? SessionRoad::Refused : SessionRoad::Restricted;
}

QString NoDesignRightText()
{
    return QStringLiteral("您没有管理员权限,不能进行该操作!");
}
