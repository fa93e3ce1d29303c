#pragma once
// Whether an application server answers at an address: the connection settings try the address
// the user typed before they say it is set, so that a wrong one is told at once. Only a reply of
// lumo-server's own protocol counts: something else taking connections there (a database's port)
// is no server. The try waits as a request does (the gateway's waiter: its window's 取消 ends it),
// each address at most as long as the transport waits for a connection, the request and its reply.
#include <QString>
#include <QStringList>

class ReplyWaiter;

struct ServerProbe {
    enum End { Answered, NoAnswer, Cancelled };
    End end = NoAnswer;
    // The address that answered, or the first one tried.
    QString host;
};

// Tries each non-empty host at the port in turn until lumo-server answers at one. The status bar says
// "正在连接服务器" meanwhile and then the outcome: "连接服务器成功", "连接服务器失败", or
// "已取消等待" when the user ended the wait. Without a waiter the calling thread waits.
ServerProbe ProbeServer(const QStringList &hosts, int port, ReplyWaiter *waiter);
