#include "data/NoDesignRightAccess.h"

#include "data/CLocalDataService.h"
#include "data/ReplyStatus.h"
#include "data/RequestGate.h"
#include "data/SessionContext.h"
#include "data/SystemTables.h"
#include "platform/db/AdoConnection.h"

adodb::AccessPolicy NoDesignRightPolicy()
{
    adodb::AccessPolicy policy;
    for (const QString &table : SystemTableNames())
        policy.protectedTables.append(table.toLower());
    policy.hiddenColumns = {{QStringLiteral("userlist"), QStringLiteral("theoption")}};
    policy.refusal = QStringLiteral("您没有管理员权限,不能读取用户密码或修改系统表");
    // The schema and the sequences are the designers': making, changing or dropping a table,
    // view, rule, trigger or index (also SELECT INTO, which makes a table) and setting a
    // sequence need the design right, also on the user's own business tables.
    policy.otherRefusal =
        QStringLiteral("您没有管理员权限,不能创建、修改或删除表、视图、规则、触发器或索引,也不能设定序列的值");
    // Each refusal says what was refused: maintenance as the statement judge says it, a table
    // that is not the sessions' to read as such.
    policy.maintenanceRefusal = QStringLiteral("您没有管理员权限,不能执行数据库维护或设置语句");
    policy.tableRefusal = QStringLiteral("您没有管理员权限,不能读取或修改未授权的表或视图");
    return policy;
}

std::shared_ptr<const adodb::AccessPolicy> SessionRestriction(const SessionContext &session)
{
    static const auto restriction =
        std::make_shared<const adodb::AccessPolicy>(NoDesignRightPolicy());
    return session.MayDesign ? nullptr : restriction;
}

ConnectionRestriction::ConnectionRestriction(adodb::AdoConnection &connection,
                                             std::shared_ptr<const adodb::AccessPolicy> policy)
    : m_connection(connection), m_previous(connection.accessPolicy())
{
    m_connection.setAccessPolicy(std::move(policy));
}

ConnectionRestriction::~ConnectionRestriction()
{
    m_connection.setAccessPolicy(std::move(m_previous));
}

std::unique_ptr<CGetData> ExecuteRestricted(CLocalDataService &service, CSendData &request,
                                            const SessionContext &session)
{
    const auto connection = service.Connection().GetConnection();
    connection->takeRefusal();
    std::unique_ptr<CGetData> reply = service.ExecuteRequest(&request, session);
    const QString refusal = connection->takeRefusal();
    if (reply && !refusal.isEmpty()) {
        reply->Status = REPLY_FAILED;
        reply->Message = refusal;
    }
    return reply;
}

std::unique_ptr<CGetData> ExecuteSessionRequest(CLocalDataService &service, CSendData &request,
                                                const SessionContext &session)
{
    // The road's own reads, the restriction and the request are one piece of work.
    const ConnectionUse use = service.Shared().Use();
    const SessionRoad road = SessionRoadOf(service, request, session);
    if (road == SessionRoad::Refused)
        return MakeServerReply(REPLY_FAILED, NoDesignRightText());
    // A request in full lifts a restriction an outer request of the same thread put on.
    const ConnectionRestriction scope(*use->GetConnection(), road == SessionRoad::Restricted
                                                                 ? SessionRestriction(session)
                                                                 : nullptr);
    if (road == SessionRoad::Full)
        return service.ExecuteRequest(&request, session);
    return ExecuteRestricted(service, request, session);
}
