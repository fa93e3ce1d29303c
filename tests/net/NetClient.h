#pragma once
// Client-side helpers of the network suites: the program-wide network settings of a client that
// talks to one server, a window that records the WM_SOCKETRET replies it is sent, and requests
// sent from a thread of their own.
#include "admin/digest/CMd5Digest.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/WindowMessages.h"

#include <QList>
#include <QObject>
#include <QTest>
#include <QXmlStreamReader>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Points the client's settings at 127.0.0.1:port in the network setting.
inline void UseServer(quint16 port, int token = -1)
{
    g_nNetSign = 1;
    g_strServer = QStringLiteral("127.0.0.1");
    g_strSecondServer.clear();
    g_nPort = port;
    SetServerAddress(QString());
    g_nSessionToken = token;
    g_nConnectionState = CONN_OK;
}

// One exchange on the wire with the session's token: the reply, or null when none came.
inline std::unique_ptr<CGetData> SendAsSession(int token, CSendData request)
{
    request.Token = token;
    return RequestRoundTrip(request, kDefaultReplyWaitSeconds * 1000);
}

// A statement request (REQ_QUERY, REQ_EXECUTE_SQL, ...) of the session.
inline std::unique_ptr<CGetData> SendSqlAsSession(int token, int command, const QString &sql)
{
    CSendData request;
    request.Command = command;
    request.Sql = sql;
    return SendAsSession(token, request);
}

// The first value of the session's query's first row; "<status>:<message>" when it has none.
inline QString QueryFirstValue(int token, const QString &sql)
{
    const auto reply = SendSqlAsSession(token, REQ_QUERY, sql);
    if (!reply)
        return QStringLiteral("<no reply>");
    QXmlStreamReader reader(reply->DataXml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ROW"))
            return reader.readNextStartElement() ? reader.readElementText() : QString();
    return QStringLiteral("%1:%2").arg(reply->Status).arg(reply->Message);
}

// Logs the user in with the password as the client sends it (its digest): the session's token,
// or -1 when the login failed.
inline int LoginOnWire(const QString &user, const QString &password)
{
    CSendData request;
    request.Command = REQ_LOGIN;
    request.CtrlName = user;
    request.KeyValue = CMd5Digest().HexDigest(password);
    CGetData reply;
    if (SendRequest(reply, request) != 1 || reply.Status != REPLY_OK)
        return -1;
    return reply.Token;
}

// A window for asynchronous replies: copies each WM_SOCKETRET reply (tag, record).
class ReplyWindow : public QObject {
public:
    struct Delivered {
        int tag = 0;
        CGetData reply;
    };
    QList<Delivered> delivered;

    bool event(QEvent *e) override
    {
        if (auto *m = platform::asWindowMessage(e); m && m->message() == WM_SOCKETRET) {
            Delivered one;
            one.tag = int(m->wParam);
            one.reply = *reinterpret_cast<const CGetData *>(m->lParam);
            delivered.append(one);
            return true;
        }
        return QObject::event(e);
    }
};

// Work on a thread of its own (a request whose reply the test waits for while it does something
// else). Its requests call on the interface thread on their way (the transfer's status texts), so
// finish() keeps this thread answering until the work is done, then joins it; the destructor
// finishes it too.
class RequestThread {
public:
    explicit RequestThread(std::function<void()> work)
        : m_thread([this, work = std::move(work)] {
              work();
              m_done = true;
          })
    {
    }
    ~RequestThread() { finish(); }
    RequestThread(const RequestThread &) = delete;
    RequestThread &operator=(const RequestThread &) = delete;

    // True when the work was done within the time.
    bool finish(int timeoutMs = 300000)
    {
        if (!m_thread.joinable())
            return m_done;
        const bool done = QTest::qWaitFor([this] { return m_done.load(); }, timeoutMs);
        m_thread.join();
        return done;
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
