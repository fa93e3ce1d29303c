#pragma once
// The first fields of a request frame's archive, read before anything else of it: the session
// token and the command code, which tell whether the request is of a live session and so how much
// the server may spend on it; and the length the archive has, or claims to have expanded. A
// compressed body is expanded only as far as these fields reach.
#include "data/PacketHeader.h"

#include <QByteArray>

#include <optional>

struct RequestHead {
    int token = -1;
    int command = -1;
    // The archive's length: the body's, or what a compressed body claims to expand to.
    qint64 archiveLength = 0;
};

// The head of the frame's body; none when the body is no request archive. body is left as it came
// (a compressed one's length header is changed and put back while its start is expanded).
std::optional<RequestHead> ReadRequestHead(const PacketHeader &header, QByteArray &body);
