/*
 * Cuts an IPv6 address to its first 64 bits by zeroing the last 8 of its 16 bytes; IPv4,
 * IPv4-mapped and unparsable text comes back unchanged.
 */
#include "server/core/PeerKey.h"

#include <arpa/inet.h>

#include <cstring>

QString PeerKey(const QString &peer)
{
    in6_addr address{};
    const QByteArray text = peer.toLatin1();
    if (::inet_pton(AF_INET6, text.constData(), &address) != 1 || IN6_IS_ADDR_V4MAPPED(&address))
        return peer;
    std::memset(address.s6_addr + 8, 0, 8);
    char network[INET6_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET6, &address, network, sizeof network))
        return peer;
    return QString::fromLatin1(network) + QStringLiteral("/64");
}
