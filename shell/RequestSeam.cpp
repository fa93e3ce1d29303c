/*
 * Passes shell requests to one installed channel, and gives a null reply or false when there is
 * none. The local channel runs them on a gateway in this process: Send returns the reply directly,
 * while Post returns first and delivers it later from the event loop. The channel pointer is not
 * owned here, so it must be reset before its channel is destroyed.
 */
#include "shell/RequestSeam.h"

#include "data/CDataGateway.h"
#include "data/SessionContext.h"
#include "shell/core/WindowMessages.h"

#include <QPointer>
#include <QTimer>

namespace {
RequestChannel *g_channel = nullptr;
}

std::unique_ptr<CGetData> LocalRequestChannel::Send(CSendData &request)
{
    if (!m_pGateway)
        return nullptr;
    return m_pGateway->DataService().ExecuteRequest(&request, CurrentSession());
}

bool LocalRequestChannel::Post(std::unique_ptr<CSendData> request, int replyTag, QObject *receiver)
{
    if (!m_pGateway || !request)
        return false;
    // Becomes null if the receiver is destroyed before the timer fires; the request still runs,
    // but its reply is dropped.
    QPointer<QObject> target(receiver);
    CDataGateway *gateway = m_pGateway;
    // Shared ownership keeps the lambda copyable, which a captured unique_ptr would not.
    std::shared_ptr<CSendData> shared(std::move(request));
    QTimer::singleShot(0, &m_context, [gateway, shared, replyTag, target]() {
        std::unique_ptr<CGetData> reply =
            gateway->DataService().ExecuteRequest(shared.get(), CurrentSession());
        if (!target || !reply)
            return;
        // As the request path delivers it: valid during the call, freed afterwards.
        SendMessage(target, WM_SOCKETRET, WPARAM(replyTag), LPARAM(reply.get()));
    });
    return true;
}

RequestChannel *requestChannel()
{
    return g_channel;
}

void setRequestChannel(RequestChannel *channel)
{
    g_channel = channel;
}

std::unique_ptr<CGetData> SendShellRequest(CSendData &request)
{
    return g_channel ? g_channel->Send(request) : nullptr;
}

bool PostShellRequest(std::unique_ptr<CSendData> request, int replyTag, QObject *receiver)
{
    return g_channel && g_channel->Post(std::move(request), replyTag, receiver);
}
