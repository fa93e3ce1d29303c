#include "data/NoDesignRightAccess.h"

#include "data/CLocalDataService.h"
#include "data/ReplyStatus.h"
#include "data/RequestGate.h"
#include "data/SystemTables.h"
#include "platform/db/AdoConnection.h"

namespace {

// Puts a restriction on the connection (null lifts it) and gives the one before it back at the
// end: a request that another request runs inside it leaves the outer one as it was.
class RestrictionScope {
public:
    RestrictionScope(adodb::AdoConnection &connection,
                     std::shared_ptr<const adodb::AccessPolicy> policy)
        : m_connection(connection), m_previous(connection.accessPolicy())
    {
        m_connection.setAccessPolicy(std::move(policy));
    }
    ~RestrictionScope() { m_connection.setAccessPolicy(std::move(m_previous)); }
    RestrictionScope(const RestrictionScope &) = delete;
    RestrictionScope &operator=(const RestrictionScope &) = delete;

private:
    adodb::AdoConnection &m_connection;
    std::shared_ptr<const adodb::AccessPolicy> m_previous;
};

} // namespace

adodb::AccessPolicy NoDesignRightPolicy()
{
    adodb::AccessPolicy policy;
    for (const QString &table : SystemTableNames())
        policy.protectedTables.append(table.toLower());
    policy.hiddenColumns = {{QStringLiteral("userlist"), QStringLiteral("theoption")}};
    policy.refusal = QStringLiteral("您没有管理员权限,不能读取用户密码或修改系统表");
    return policy;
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
    static const auto restriction =
        std::make_shared<const adodb::AccessPolicy>(NoDesignRightPolicy());
    // The road's own reads, the restriction and the request are one piece of work.
    const ConnectionUse use = service.Shared().Use();
    const SessionRoad road = SessionRoadOf(service, request, session);
    if (road == SessionRoad::Refused)
        return MakeServerReply(REPLY_FAILED, NoDesignRightText());
    // A request in full lifts a restriction an outer request of the same thread put on.
    const RestrictionScope scope(*use->GetConnection(), road == SessionRoad::Restricted
                                                            ? restriction
                                                            : decltype(restriction)());
    if (road == SessionRoad::Full)
        return service.ExecuteRequest(&request, session);
    return ExecuteRestricted(service, request, session);
}
