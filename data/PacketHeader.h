#pragma once
// The 8-byte frame header in front of every request and reply body on the application server's
// TCP connection: the body length and whether the body is LZARI-compressed, both signed 32-bit
// little-endian.
#include <QByteArray>
#include <QByteArrayView>

// Bytes of the header on the wire.
inline constexpr int kPacketHeaderSize = 8;
// Largest block of one send or receive call.
inline constexpr int kNetBlockSize = 1024;
// A packed request longer than this is compressed (when its Compress flag allows it).
inline constexpr int kCompressThreshold = 1024;

struct PacketHeader {
    int Length = 0;
    int Compressed = 0;

    QByteArray ToBytes() const;
    // The header of the first 8 bytes; false for fewer bytes.
    static bool FromBytes(QByteArrayView bytes, PacketHeader *header);
    // A receiver takes -1, 0 and 1 and treats everything but 1 as plain.
    bool HasValidCompressFlag() const { return Compressed >= -1 && Compressed <= 1; }
    bool IsCompressed() const { return Compressed == 1; }
};
