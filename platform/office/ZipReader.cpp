#include "platform/office/ZipReader.h"

#include "platform/HugePages.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace office {

namespace {

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}
QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// Whether the bytes [offset, offset + size) lie inside a file of fileSize bytes, for any values a
// file may hold (checked without adding them: a hostile offset and size overflow a sum).
bool fitsIn(quint64 offset, quint64 size, qint64 fileSize)
{
    return fileSize >= 0 && offset <= quint64(fileSize) && size <= quint64(fileSize) - offset;
}
bool fitsIn(qint64 offset, qint64 size, qint64 fileSize)
{
    return offset >= 0 && size >= 0 && fitsIn(quint64(offset), quint64(size), fileSize);
}

} // namespace

bool ZipReader::fail(const QString &text)
{
    m_error = text;
    return false;
}

void ZipReader::close()
{
    m_file.close();
    m_names.clear();
    m_entries.clear();
}

bool ZipReader::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    const QString broken = QStringLiteral("文件不是有效的压缩包: %1").arg(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件: %1").arg(path));
    const qint64 fileSize = m_file.size();
    // The end record sits in the last 22 bytes plus a comment of at most 65,535.
    const qint64 tailSize = std::min<qint64>(fileSize, 22 + 65535);
    m_file.seek(fileSize - tailSize);
    const QByteArray tail = m_file.read(tailSize);
    qint64 end = -1;
    for (qint64 i = tail.size() - 22; i >= 0; --i)
        if (u32(tail.constData() + i) == 0x06054b50) {
            end = i;
            break;
        }
    if (end < 0)
        return fail(broken);
    qint64 count = u16(tail.constData() + end + 10);
    qint64 cdSize = u32(tail.constData() + end + 12);
    qint64 cdOffset = u32(tail.constData() + end + 16);
    // Zip64: the locator stands just before the end record.
    if (end >= 20 && u32(tail.constData() + end - 20) == 0x07064b50) {
        const quint64 record = u64(tail.constData() + end - 12);
        if (!fitsIn(record, 56, fileSize))
            return fail(broken);
        m_file.seek(qint64(record));
        const QByteArray z = m_file.read(56);
        if (z.size() < 56 || u32(z.constData()) != 0x06064b50)
            return fail(broken);
        count = qint64(u64(z.constData() + 32));
        cdSize = qint64(u64(z.constData() + 40));
        cdOffset = qint64(u64(z.constData() + 48));
    }
    if (!fitsIn(cdOffset, cdSize, fileSize) || count < 0 || count > cdSize / 46)
        return fail(broken);
    m_file.seek(cdOffset);
    const QByteArray cd = m_file.read(cdSize);
    qint64 p = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (p + 46 > cd.size() || u32(cd.constData() + p) != 0x02014b50)
            return fail(broken);
        const char *h = cd.constData() + p;
        Entry e;
        e.method = u16(h + 10);
        e.crc = u32(h + 16);
        e.packed = u32(h + 20);
        e.size = u32(h + 24);
        const int nameLength = u16(h + 28), extraLength = u16(h + 30), commentLength = u16(h + 32);
        e.offset = u32(h + 42);
        if (p + 46 + nameLength + extraLength + commentLength > cd.size())
            return fail(broken);
        const QString name = QString::fromUtf8(h + 46, nameLength);
        // Zip64 sizes and offset, each present only where the 32-bit field is full.
        const char *x = h + 46 + nameLength;
        for (int k = 0; k + 4 <= extraLength;) {
            const int id = u16(x + k), length = u16(x + k + 2);
            if (id == 1) {
                int q = k + 4;
                auto take = [&](qint64 *field) {
                    if (*field == 0xFFFFFFFFLL && q + 8 <= k + 4 + length && q + 8 <= extraLength) {
                        *field = qint64(u64(x + q));
                        q += 8;
                    }
                };
                take(&e.size);
                take(&e.packed);
                take(&e.offset);
            }
            k += 4 + length;
        }
        if (e.size < 0 || !fitsIn(e.offset, e.packed, fileSize))
            return fail(broken);
        m_names.append(name);
        m_entries.insert(name, e);
        p += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

qint64 ZipReader::declaredSize(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? -1 : it.value().size;
}

namespace {

std::function<void(const QString &, qint64)> &pieceReadCall()
{
    static std::function<void(const QString &, qint64)> call;
    return call;
}

} // namespace

void ZipReader::SetPieceRead(std::function<void(const QString &path, qint64 read)> pieceRead)
{
    pieceReadCall() = std::move(pieceRead);
}

bool ZipReader::read(const QString &name, QByteArray *data)
{
    data->clear();
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend())
        return fail(QStringLiteral("文件缺少部件: %1").arg(name));
    const Entry e = it.value();
    const QString tooLarge = QStringLiteral("文件部件解压后过大，拒绝读取: %1").arg(name);
    const QString broken = QStringLiteral("文件部件已损坏: %1").arg(name);
    // The most a part may inflate to: kMaxPartBytes, and kMaxInflateRatio times its packed size
    // once it is larger than kRatioFloorBytes.
    const qint64 limit = std::min(kMaxPartBytes, std::max(kRatioFloorBytes, e.packed * kMaxInflateRatio));
    if (e.size > limit)
        return fail(tooLarge);
    if (e.method != 0 && e.method != 8)
        return fail(broken);
    if (!m_file.seek(e.offset))
        return fail(broken);
    const QByteArray local = m_file.read(30);
    if (local.size() < 30 || u32(local.constData()) != 0x04034b50)
        return fail(broken);
    const qint64 start = e.offset + 30 + u16(local.constData() + 26) + u16(local.constData() + 28);
    if (!fitsIn(start, e.packed, m_file.size()) || !m_file.seek(start))
        return fail(broken);
    // The packed bytes are read from the file, never mapped: a file another program shortens
    // while it is read then reads short, and is refused, where a mapping would end the program.
    if (e.method == 0) {
        if (e.packed > limit)
            return fail(tooLarge);
        *data = m_file.read(e.packed);
        if (data->size() != e.packed) {
            data->clear();
            return fail(broken);
        }
    } else {
        // The packed bytes are read a piece at a time and inflated as they come. The part's bytes
        // grow as they inflate, up to the cap: a declared size may lie, so it is made at once only
        // up to 16 times the packed bytes (a sheet's XML packs to a sixth or so: made once, never
        // copied as it grows); it only keeps an honest part from growing past what it holds.
        z_stream z = {};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return fail(broken);
        constexpr qint64 kPieceBytes = qint64(1) << 20;
        constexpr qint64 kFirstRoom = qint64(64) * 1024;
        QByteArray piece(qsizetype(std::clamp<qint64>(e.packed, 1, kPieceBytes)), Qt::Uninitialized);
        qint64 unread = e.packed;
        const qint64 declaredRoom = std::min(e.size, limit) + 1;
        qint64 room = std::min({declaredRoom, limit + 1, std::max(kFirstRoom, e.packed * 16)});
        data->resize(qsizetype(room));
        platform::AdviseHugePages(data->data(), std::size_t(room));
        // The check sum follows the inflating a step at a time, over bytes still in the cache.
        constexpr qint64 kStepBytes = qint64(256) * 1024;
        uLong crc = crc32(0, nullptr, 0);
        auto failInflate = [&](const QString &text) {
            inflateEnd(&z);
            data->clear();
            return fail(text);
        };
        while (true) {
            if (z.avail_in == 0 && unread > 0) {
                const qint64 size = std::min(unread, kPieceBytes);
                if (m_file.read(piece.data(), size) != size)
                    return failInflate(broken); // the file is shorter than it said
                unread -= size;
                if (const auto &pieceRead = pieceReadCall())
                    pieceRead(m_file.fileName(), e.packed - unread);
                z.next_in = reinterpret_cast<Bytef *>(piece.data());
                z.avail_in = uInt(size);
            }
            const qint64 out = qint64(z.total_out);
            z.next_out = reinterpret_cast<Bytef *>(data->data() + out);
            z.avail_out = uInt(std::min(room - out, kStepBytes));
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                return failInflate(broken);
            if (qint64(z.total_out) > limit)
                return failInflate(tooLarge);
            crc = crc32_z(crc, reinterpret_cast<const Bytef *>(data->constData() + out), z_size_t(qint64(z.total_out) - out));
            if (status == Z_STREAM_END)
                break;
            if (qint64(z.total_out) == room) {
                // Twice the room (up to the declared size while below it), up to one byte past
                // the cap.
                qint64 next = room * 2;
                if (room < declaredRoom)
                    next = std::min(next, declaredRoom);
                room = std::min(limit + 1, next);
                data->resize(qsizetype(room));
                platform::AdviseHugePages(data->data(), std::size_t(room));
            } else if (z.avail_in == 0 && unread == 0 && z.avail_out != 0) {
                return failInflate(broken); // the stream ends before its end
            }
        }
        data->resize(qsizetype(z.total_out));
        inflateEnd(&z);
        if (quint32(crc) != e.crc) {
            data->clear();
            return fail(broken);
        }
        return true;
    }
    if (quint32(crc32(0, reinterpret_cast<const Bytef *>(data->constData()), uInt(data->size()))) != e.crc) {
        data->clear();
        return fail(broken);
    }
    return true;
}

ZipWriter::ZipWriter(const QString &path) : m_file(path)
{
    m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool ZipWriter::add(const QString &name, const QByteArray &data)
{
    if (!m_ok)
        return false;
    Written w;
    w.name = name.toUtf8();
    w.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    w.size = quint32(data.size());
    w.offset = quint32(m_file.pos());
    QByteArray packed(qsizetype(compressBound(uLong(data.size())) + 64), Qt::Uninitialized);
    z_stream z = {};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(packed.data());
    z.avail_out = uInt(packed.size());
    const int status = deflate(&z, Z_FINISH);
    packed.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return m_ok = false;
    w.packed = quint32(packed.size());
    w.method = 8;
    QByteArray header = le32(0x04034b50) + le16(20) + le16(0x0800) + le16(w.method) + le16(0) + le16(0x21)
        + le32(w.crc) + le32(w.packed) + le32(w.size) + le16(quint16(w.name.size())) + le16(0) + w.name;
    m_ok = m_file.write(header) == header.size() && m_file.write(packed) == packed.size();
    m_written.append(w);
    return m_ok;
}

bool ZipWriter::finish()
{
    if (!m_ok)
        return false;
    const quint32 cdOffset = quint32(m_file.pos());
    QByteArray cd;
    for (const Written &w : m_written)
        cd += le32(0x02014b50) + le16(20) + le16(20) + le16(0x0800) + le16(w.method) + le16(0) + le16(0x21)
            + le32(w.crc) + le32(w.packed) + le32(w.size) + le16(quint16(w.name.size())) + le16(0) + le16(0)
            + le16(0) + le16(0) + le32(0) + le32(w.offset) + w.name;
    cd += le32(0x06054b50) + le16(0) + le16(0) + le16(quint16(m_written.size())) + le16(quint16(m_written.size()))
        + le32(quint32(cd.size())) + le32(cdOffset) + le16(0);
    m_ok = m_file.write(cd) == cd.size();
    m_file.close();
    return m_ok && m_file.error() == QFileDevice::NoError;
}

} // namespace office
