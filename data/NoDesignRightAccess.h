#pragma once
// Requests of sessions without the design right on a connection the database engine restricts:
// such a session can neither read password digests nor write users, departments, rights, designs
// or any other system table, by any SQL it sends, while the triggers designers stored still run
// as written (platform/db AccessPolicy). The application server keeps such connections
// restricted for good; the stand-alone client restricts its one connection for the length of a
// restricted request.
#include "data/CGetData.h"
#include "platform/db/AccessPolicy.h"

#include <memory>

class CLocalDataService;
class CSendData;
namespace adodb {
class AdoConnection;
}
struct SessionContext;

// No write, drop or alteration of a system table and no read of UserList.TheOption; a refused
// statement's error begins with the refusal text.
adodb::AccessPolicy NoDesignRightPolicy();

// The restriction of a session's statements on a connection the program shares with its own
// work: NoDesignRightPolicy for a session without the design right, none (null) with it.
std::shared_ptr<const adodb::AccessPolicy> SessionRestriction(const SessionContext &session);

// Puts a restriction on the connection (null lifts it) and gives the one before it back at the
// end: a request that another request runs inside it leaves the outer one as it was. The
// stand-alone client runs under it what it does for the session outside a request, e.g. a
// reminder's query and delivery condition, so that they get the refusals his requests get.
class ConnectionRestriction {
public:
    ConnectionRestriction(adodb::AdoConnection &connection,
                          std::shared_ptr<const adodb::AccessPolicy> policy);
    ~ConnectionRestriction();
    ConnectionRestriction(const ConnectionRestriction &) = delete;
    ConnectionRestriction &operator=(const ConnectionRestriction &) = delete;

private:
    adodb::AdoConnection &m_connection;
    std::shared_ptr<const adodb::AccessPolicy> m_previous;
};

// Runs the request on a service whose connection the engine restricts: a statement the engine
// refused for want of rights makes the reply a failure with the refusal as its message.
std::unique_ptr<CGetData> ExecuteRestricted(CLocalDataService &service, CSendData &request,
                                            const SessionContext &session);

// The stand-alone client's own requests, each by its road (SessionRoadOf) as the application
// server would run it. The service's one connection is restricted only while a restricted
// request runs, under the service's lock: the program's own work on it between requests (the
// login, the navigation panel, the reminders' engine, the cache of designs) keeps the owner's
// rights, and so do the requests that run in full. On PostgreSQL the restriction is a login role
// that one connection cannot take for one request: there only the refusals by road hold.
std::unique_ptr<CGetData> ExecuteSessionRequest(CLocalDataService &service, CSendData &request,
                                                const SessionContext &session);
