#pragma once
// The in-process data service: executes one request record against the program's database and
// answers with a new reply record. It owns the program's two database connections (the first
// serves every request and is the one the rest of the program uses through the data gateway; the
// second is the text-message outbox, opened on first use) and the mutex under which requests run
// and every other user of the first connection works.
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PagedKeyCache.h"
#include "data/PendingUploads.h"
#include "data/RequestCode.h"
#include "data/ReusedReplies.h"
#include "data/SessionContext.h"
#include "data/SharedConnection.h"
#include "foundation/RunStop.h"

#include <array>
#include <memory>

class CLocalDataService;
class SmsServiceStarter;

// One request handler: fills the reply from the request; may write back into the request.
using RequestHandler = void (*)(CLocalDataService &service, CSendData &request, CGetData &reply,
                                const SessionContext &session);

class CLocalDataService {
public:
    CLocalDataService();
    ~CLocalDataService();
    CLocalDataService(const CLocalDataService &) = delete;
    CLocalDataService &operator=(const CLocalDataService &) = delete;

    // Runs the handler of request->Command and returns the new reply; the caller owns it. A null
    // request gives the reply as constructed (no date); a code without a handler the empty reply
    // with today's ServerDate.
    std::unique_ptr<CGetData> ExecuteRequest(CSendData *request, const SessionContext &session);

    // The handler of a code; null for none. Codes outside 0..kLastRequestCode have none.
    RequestHandler Handler(int code) const;
    // Installs (or, with null, removes) the handler of a code in 0..kLastRequestCode.
    void SetHandler(int code, RequestHandler handler);

    // The first connection as the handlers, which run under the service's lock, and the owner of
    // a service no other thread uses reach it. Code outside the handlers goes through Shared().
    CDbConnection &Connection() { return m_db; }
    // The first connection with the lock that every thread using it takes.
    SharedConnection Shared() { return SharedConnection(m_db, m_lock); }
    CDbConnection &OutboxConnection() { return m_outbox; }
    // Held, without a time limit, by every request while its handler runs and by every use of
    // Shared(). Recursive, as the Windows mutex it stands for, so that a request may post another
    // on the same thread and a save may run the query step inside its transaction.
    ConnectionLock &Mutex() { return m_lock; }
    // The ordered key lists of deep pages; every request that may change data drops them.
    PagedKeyCache &KeyCache() { return m_keyCache; }
    ReusedReplies &Reused() { return m_reused; }
    // Starts the modem service for the sends: a service's own, whose copies run on by themselves,
    // unless the owner shares one of its own (the server's, which ends its copies with it).
    SmsServiceStarter &SmsStarter() { return *m_smsStarter; }
    void ShareSmsStarter(std::shared_ptr<SmsServiceStarter> starter) { m_smsStarter = std::move(starter); }
    // The uploads waiting for their saves: the service's own, unless the owner shares one of its
    // own among its services (the server's, whose sessions upload through one and save through
    // another).
    PendingUploads &Uploads() { return *m_uploads; }
    void ShareUploads(std::shared_ptr<PendingUploads> uploads) { m_uploads = std::move(uploads); }
    // The stop of the request the service runs now, for its work outside the database (scripts):
    // the server sets it with its cancel (client gone, time limit) and clears it before a request.
    RunStop &Stop() { return m_stop; }
    // Set by the server: a request's session reset is left due and sent by ResetSessionAfterReply
    // once its reply is packed, so that the engine resets while the reply is written and read,
    // not while it is built. A reset still due when the next request comes is sent first.
    void ResetSessionsAfterReply(bool after) { m_resetAfterReply = after; }
    void ResetSessionAfterReply();

private:
    // Sends the reset a request left due, under the service's lock.
    void resetDueSession();
    CDbConnection m_db;
    CDbConnection m_outbox;
    ConnectionLock m_lock;
    PagedKeyCache m_keyCache;
    ReusedReplies m_reused;
    std::shared_ptr<SmsServiceStarter> m_smsStarter;
    std::shared_ptr<PendingUploads> m_uploads = std::make_shared<PendingUploads>();
    RunStop m_stop;
    bool m_resetAfterReply = false;
    bool m_resetDue = false; // guarded by m_lock
    std::array<RequestHandler, kLastRequestCode + 1> m_handlers{};
    // Requests running now, one inside another (under m_lock).
    int m_requestDepth = 0;
};

// The handlers that the service installs at construction, by code.
void InstallRequestHandlers(CLocalDataService &service);
