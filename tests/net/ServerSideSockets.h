#pragma once
// The server's side of the TCP connections to a port on loopback, as the kernel lists them
// (/proc/net/tcp): how many are established, and how many still hold request bytes the server has
// not read. A suite waits until the server has read what it sent before it sends the next request,
// so that the order in which the server took them is known.
#include <QFile>
#include <QList>

struct ServerSideSockets {
    int established = 0;
    int unread = 0;
};

inline ServerSideSockets ServerSideOf(quint16 port)
{
    constexpr int kEstablished = 1;
    ServerSideSockets sockets;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return sockets;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // "sl local_address rem_address st tx_queue:rx_queue ..."
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 5)
            continue;
        bool ok = false;
        const uint localPort = fields[1].mid(fields[1].indexOf(':') + 1).toUInt(&ok, 16);
        if (!ok || localPort != port || fields[3].toInt(nullptr, 16) != kEstablished)
            continue;
        ++sockets.established;
        if (fields[4].mid(fields[4].indexOf(':') + 1).toULongLong(nullptr, 16) > 0)
            ++sockets.unread;
    }
    return sockets;
}
