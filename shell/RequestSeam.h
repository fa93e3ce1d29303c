#pragma once
// How the shell's windows send their requests until the request path (session token, routing,
// transport) is wired in: one channel object. The default channel runs each request on the data
// gateway's in-process data service with the client's own session, which is what the stand-alone
// setting does; the request path replaces it with setRequestChannel.
#include "data/CGetData.h"
#include "data/CSendData.h"

#include <QObject>

#include <memory>

class CDataGateway;

class RequestChannel {
public:
    virtual ~RequestChannel() = default;
    // Synchronous: the reply, or null when the request could not be delivered.
    virtual std::unique_ptr<CGetData> Send(CSendData &request) = 0;
    // Asynchronous: the reply goes to the receiver with WM_SOCKETRET and the tag; the reply is
    // valid during that call only. False when the request could not be queued.
    virtual bool Post(std::unique_ptr<CSendData> request, int replyTag, QObject *receiver) = 0;
};

// Runs requests on a gateway's data service; posted requests run on the next event-loop turn and
// their replies are sent as WM_SOCKETRET (wParam: tag, lParam: the reply, valid during the call;
// dropped when the receiver has gone).
class LocalRequestChannel : public RequestChannel {
public:
    // Posted requests that have not run yet are dropped with the channel.
    explicit LocalRequestChannel(CDataGateway *gateway) : m_pGateway(gateway) {}
    std::unique_ptr<CGetData> Send(CSendData &request) override;
    bool Post(std::unique_ptr<CSendData> request, int replyTag, QObject *receiver) override;

private:
    CDataGateway *m_pGateway;
    QObject m_context;
};

// The installed channel; null until the program installs one.
RequestChannel *requestChannel();
void setRequestChannel(RequestChannel *channel);

// Through the installed channel; null / false without one.
std::unique_ptr<CGetData> SendShellRequest(CSendData &request);
bool PostShellRequest(std::unique_ptr<CSendData> request, int replyTag, QObject *receiver);
