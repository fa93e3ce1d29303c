#pragma once
// Whether an application server takes a connection at an address: the connection settings try
// the address the user typed before they say it is set, so that a wrong one is told at once. The
// try waits as a request does (the gateway's waiter: its window's 取消 ends it), each address at
// most as long as the transport waits for a connection.
#include <QString>
#include <QStringList>

class ReplyWaiter;

struct ServerProbe {
    enum End { Answered, NoAnswer, Cancelled };
    End end = NoAnswer;
    // The address that took the connection, or the first one tried.
    QString host;
};

// Tries each non-empty host at the port in turn until one takes a connection. The status bar says
// "正在连接服务器" meanwhile and then the outcome: "连接服务器成功", "连接服务器失败", or
// "已取消等待" when the user ended the wait. Without a waiter the calling thread waits.
ServerProbe ProbeServer(const QStringList &hosts, int port, ReplyWaiter *waiter);
