#pragma once
// Client-side helpers of the network suites: the program-wide network settings of a client that
// talks to one server, and a window that records the WM_SOCKETRET replies it is sent.
#include "data/CGetData.h"
#include "data/ReplyStatus.h"
#include "data/TcpTransport.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"

#include <QList>
#include <QObject>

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
