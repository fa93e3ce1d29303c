/*
 * Reads the token and command from the start of a request archive. A plain body is parsed in
 * place, a compressed one after expanding at most 64 bytes; both go through headOf, and the caller
 * then fills in archiveLength.
 */
#include "server/core/RequestHead.h"

#include "data/CArchive.h"
#include "data/CLzariCodec.h"
#include "data/CSendData.h"

#include <QtEndian>

#include <cstring>

namespace {

// Enough of an archive for the record's class tag and its first two fields.
constexpr qint64 kHeadBytes = 64;
constexpr int kExpandedLengthSize = 4;
constexpr quint16 kNewClassTag = 0xFFFF;

std::optional<RequestHead> headOf(QByteArrayView image)
{
    try {
        CArchive archive(image);
        if (archive.ReadWord() != kNewClassTag)
            return std::nullopt;
        const CRuntimeClass &expected = CSendData::RuntimeClass();
        if (archive.ReadWord() != expected.m_wSchema)
            return std::nullopt;
        const quint16 nameLength = archive.ReadWord();
        // The views compare by length too, so a mere prefix of the class name fails.
        if (archive.ReadBytes(nameLength) != QByteArrayView(expected.m_lpszClassName))
            return std::nullopt;
        RequestHead head;
        head.token = archive.ReadInt();
        head.command = archive.ReadInt();
        return head;
    } catch (const CArchiveException &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<RequestHead> ReadRequestHead(const PacketHeader &header, QByteArray &body)
{
    if (!header.IsCompressed()) {
        std::optional<RequestHead> head = headOf(body);
        if (head)
            head->archiveLength = body.size();
        return head;
    }
    if (body.size() < kExpandedLengthSize)
        return std::nullopt;
    const quint32 claimed = qFromLittleEndian<quint32>(body.constData());
    // The start alone: the decoder ends at the length its header gives.
    char kept[kExpandedLengthSize];
    std::memcpy(kept, body.constData(), kExpandedLengthSize);
    // A claim of 5000 is lowered to 64, one of 20 stays 20; comparing as qint64 keeps claims above
    // the int range positive.
    qToLittleEndian<quint32>(quint32(qMin<qint64>(claimed, kHeadBytes)), body.data());
    CLzariCodec codec;
    codec.SetMaxExpandedLength(kHeadBytes);
    const bool expanded = codec.Expand(body);
    // Put back before the result is checked, so a failed expansion also leaves body as it came.
    std::memcpy(body.data(), kept, kExpandedLengthSize);
    if (!expanded)
        return std::nullopt;
    std::optional<RequestHead> head = headOf(codec.Output());
    // The claim read before the header was lowered, not the size of the expanded start.
    if (head)
        head->archiveLength = claimed;
    return head;
}
