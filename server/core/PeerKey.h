#pragma once
// What the server counts a peer by: its address, an IPv6 one as its /64 network, which one machine
// (or one customer of a provider) may fill with addresses of its own.
#include <QString>

QString PeerKey(const QString &peer);
