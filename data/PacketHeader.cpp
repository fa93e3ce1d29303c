/*
 * Writes and reads the two fields one by one, so the wire layout depends on neither the host's
 * byte order nor struct padding.
 */
#include "data/PacketHeader.h"

#include <QtEndian>

QByteArray PacketHeader::ToBytes() const
{
    // May start uninitialized because the two 4-byte writes fill all 8 bytes.
    QByteArray bytes(kPacketHeaderSize, Qt::Uninitialized);
    qToLittleEndian<qint32>(Length, bytes.data());
    qToLittleEndian<qint32>(Compressed, bytes.data() + 4);
    return bytes;
}

bool PacketHeader::FromBytes(QByteArrayView bytes, PacketHeader *header)
{
    if (bytes.size() < kPacketHeaderSize)
        return false;
    header->Length = qFromLittleEndian<qint32>(bytes.data());
    header->Compressed = qFromLittleEndian<qint32>(bytes.data() + 4);
    return true;
}
