#include "data/CLocalDataService.h"
#include "data/RequestBoundary.h"
#include "data/RequestXml.h"
#include "data/SmsServiceStarter.h"

#include <QDate>

#include <utility>

namespace {

// Requests that only read: the key lists of deep pages outlive them. A query that is not a plain
// SELECT drops the lists itself.
bool onlyReads(int code)
{
    switch (code) {
    case REQ_QUERY:
    case REQ_KEEP_ALIVE:
    case REQ_GET_PANEL:
    case REQ_GET_CHILD_PANELS:
    case REQ_GET_DESIGN_BY_PATH:
    case REQ_DOWNLOAD_FILE:
    case REQ_LIST_USERS:
        return true;
    default:
        return false;
    }
}

} // namespace

CLocalDataService::CLocalDataService() : m_smsStarter(std::make_shared<SmsServiceStarter>())
{
    InstallRequestHandlers(*this);
}

CLocalDataService::~CLocalDataService() = default;

RequestHandler CLocalDataService::Handler(int code) const
{
    if (code < 0 || code > kLastRequestCode)
        return nullptr;
    return m_handlers[size_t(code)];
}

void CLocalDataService::SetHandler(int code, RequestHandler handler)
{
    if (code < 0 || code > kLastRequestCode)
        return;
    m_handlers[size_t(code)] = handler;
}

void CLocalDataService::resetDueSession()
{
    if (std::exchange(m_resetDue, false))
        ResetSessionAfterRequest(m_db);
}

void CLocalDataService::ResetSessionAfterReply()
{
    const ConnectionUse use = Shared().Use();
    if (m_requestDepth == 0)
        resetDueSession();
}

std::unique_ptr<CGetData> CLocalDataService::ExecuteRequest(CSendData *request,
                                                            const SessionContext &session)
{
    auto reply = std::make_unique<CGetData>();
    if (!request)
        return reply;
    reply->ServerDate = ServerDateText();
    if (request->HoldsLoneSurrogate()) {
        reply->Message = LoneSurrogateRefusal();
        return reply;
    }
    // A reader of the request's documents takes time squared in the attributes of one element,
    // and the tree readers a stack frame per level.
    if (const QString refusal = RequestXmlRefusal(*request); !refusal.isEmpty()) {
        reply->Message = refusal;
        return reply;
    }
    const bool writes = !onlyReads(request->Command);
    if (writes)
        m_keyCache.Invalidate();
    if (const RequestHandler handler = Handler(request->Command)) {
        // One request at a time on the connections: the interface thread, the report worker and
        // the login worker all run requests on this service.
        const ConnectionUse use = Shared().Use();
        // A request that runs inside another (posted by it on the same thread) is part of that
        // one's unit of work.
        const bool outermost = m_requestDepth == 0;
        if (outermost) {
            resetDueSession();
            RestoreConnectionBeforeRequest(m_db);
        }
        {
            struct Depth {
                int &depth;
                explicit Depth(int &d) : depth(d) { ++depth; }
                ~Depth() { --depth; }
            } nested(m_requestDepth);
            handler(*this, *request, *reply, session);
        }
        if (outermost) {
            EndTransactionLeftOpen(m_db, *reply);
            if (m_resetAfterReply)
                m_resetDue = true;
            else
                ResetSessionAfterRequest(m_db);
        }
    }
    // Again after the change: a list built by another thread while it ran is not kept.
    if (writes)
        m_keyCache.Invalidate();
    return reply;
}
