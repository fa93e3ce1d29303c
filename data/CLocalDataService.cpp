#include "data/CLocalDataService.h"

#include <QDate>

CLocalDataService::CLocalDataService()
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

std::unique_ptr<CGetData> CLocalDataService::ExecuteRequest(CSendData *request,
                                                            const SessionContext &session)
{
    auto reply = std::make_unique<CGetData>();
    if (!request)
        return reply;
    reply->ServerDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (const RequestHandler handler = Handler(request->Command))
        handler(*this, *request, *reply, session);
    return reply;
}
