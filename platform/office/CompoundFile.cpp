#include "platform/office/CompoundFile.h"

#include <QtEndian>

namespace office {

namespace {

constexpr char kCompoundSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
constexpr int kCompoundHeaderSize = 512;
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirEntrySize = 128;
constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr quint32 kNoStream = 0xFFFFFFFF;

quint16 u16At(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32At(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

} // namespace

bool CompoundFile::sectorBytes(quint32 sector, QByteArray *out) const
{
    const qint64 at = (qint64(sector) + 1) * m_sectorSize;
    if (sector > kMaxRegularSector || at + m_sectorSize > m_bytes.size())
        return false;
    out->append(m_bytes.constData() + at, m_sectorSize);
    return true;
}

bool CompoundFile::readChain(const QList<quint32> &table, quint32 start, quint64 size, int sectorSize,
                             bool mini, QByteArray *out) const
{
    out->clear();
    // A chain longer than the table has a loop.
    qsizetype steps = 0;
    for (quint32 sector = start; out->size() < qint64(size); sector = table.at(sector)) {
        if (sector >= quint32(table.size()) || ++steps > table.size())
            return false;
        if (mini) {
            const qint64 at = qint64(sector) * sectorSize;
            if (at + sectorSize > m_miniStream.size())
                return false;
            out->append(m_miniStream.constData() + at, sectorSize);
        } else if (!sectorBytes(sector, out)) {
            return false;
        }
    }
    out->truncate(qsizetype(size));
    return true;
}

bool CompoundFile::open(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_fat.clear();
    m_miniFat.clear();
    m_dir.clear();
    m_miniStream.clear();
    if (bytes.size() < kCompoundHeaderSize || !bytes.startsWith(QByteArray(kCompoundSignature, 8)))
        return false;
    const int sectorShift = u16At(bytes, 0x1E);
    const int miniShift = u16At(bytes, 0x20);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        return false;
    m_sectorSize = 1 << sectorShift;
    m_miniSectorSize = 1 << miniShift;
    const quint32 fatSectors = u32At(bytes, 0x2C);
    const quint32 firstDir = u32At(bytes, 0x30);
    m_miniCutoff = u32At(bytes, 0x38);
    const quint32 firstMiniFat = u32At(bytes, 0x3C);
    const quint32 miniFatSectors = u32At(bytes, 0x40);
    quint32 difat = u32At(bytes, 0x44);
    const quint32 difatSectors = u32At(bytes, 0x48);
    const qint64 sectorCount = bytes.size() / m_sectorSize;
    if (fatSectors > sectorCount || miniFatSectors > sectorCount || difatSectors > sectorCount)
        return false;

    // The allocation table's sectors: 109 in the header, the rest in chained sectors.
    QList<quint32> fatList;
    for (int i = 0; i < kHeaderDifatEntries && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(u32At(bytes, 0x4C + 4 * i));
    const int perDifat = m_sectorSize / 4 - 1;
    for (quint32 n = 0; n < difatSectors && quint32(fatList.size()) < fatSectors; ++n) {
        QByteArray sector;
        if (!sectorBytes(difat, &sector))
            return false;
        for (int i = 0; i < perDifat && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(u32At(sector, 4 * i));
        difat = u32At(sector, 4 * perDifat);
    }
    if (quint32(fatList.size()) != fatSectors)
        return false;
    QByteArray fatBytes;
    for (quint32 sector : fatList)
        if (!sectorBytes(sector, &fatBytes))
            return false;
    for (qsizetype at = 0; at + 4 <= fatBytes.size(); at += 4)
        m_fat.append(u32At(fatBytes, at));

    // The directory: as long as its chain, which ends at the first id outside the table.
    QByteArray dirBytes;
    qsizetype steps = 0;
    for (quint32 s = firstDir; s < quint32(m_fat.size()); s = m_fat.at(s))
        if (++steps > m_fat.size() || !sectorBytes(s, &dirBytes))
            return false;
    for (qsizetype at = 0; at + kDirEntrySize <= dirBytes.size(); at += kDirEntrySize) {
        DirEntry e;
        const int nameBytes = qMin<int>(u16At(dirBytes, at + 64), 64);
        const int chars = qMax(0, nameBytes / 2 - 1);
        e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dirBytes.constData() + at), chars);
        e.type = quint8(dirBytes.at(at + 66));
        e.left = u32At(dirBytes, at + 68);
        e.right = u32At(dirBytes, at + 72);
        e.child = u32At(dirBytes, at + 76);
        e.start = u32At(dirBytes, at + 116);
        e.size = u32At(dirBytes, at + 120);
        if (m_sectorSize > 512)
            e.size |= quint64(u32At(dirBytes, at + 124)) << 32;
        m_dir.append(e);
    }
    if (m_dir.isEmpty() || m_dir.first().type != 5)
        return false;

    // The mini table and the mini stream (the root entry's stream).
    if (miniFatSectors > 0) {
        QByteArray miniFatBytes;
        if (!readChain(m_fat, firstMiniFat, quint64(miniFatSectors) * m_sectorSize, m_sectorSize, false,
                       &miniFatBytes))
            return false;
        for (qsizetype at = 0; at + 4 <= miniFatBytes.size(); at += 4)
            m_miniFat.append(u32At(miniFatBytes, at));
        const DirEntry &root = m_dir.first();
        if (root.size > quint64(m_bytes.size())
            || !readChain(m_fat, root.start, root.size, m_sectorSize, false, &m_miniStream))
            return false;
    }
    return true;
}

QList<int> CompoundFile::rootChildren() const
{
    // The entries of a storage form a tree through their left and right links.
    QList<int> found;
    QList<quint32> pending{m_dir.first().child};
    while (!pending.isEmpty() && found.size() <= m_dir.size()) {
        const quint32 index = pending.takeLast();
        if (index == kNoStream || index >= quint32(m_dir.size()) || found.contains(int(index)))
            continue;
        found.append(int(index));
        pending.append(m_dir.at(index).left);
        pending.append(m_dir.at(index).right);
    }
    return found;
}

QStringList CompoundFile::streamNames() const
{
    QStringList names;
    if (m_dir.isEmpty())
        return names;
    for (int index : rootChildren())
        if (m_dir.at(index).type == 2)
            names.append(m_dir.at(index).name);
    return names;
}

bool CompoundFile::readStream(const QString &name, QByteArray *out) const
{
    out->clear();
    if (m_dir.isEmpty())
        return false;
    for (int index : rootChildren()) {
        const DirEntry &e = m_dir.at(index);
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (e.size > quint64(m_bytes.size()))
            return false;
        return e.size < m_miniCutoff ? readChain(m_miniFat, e.start, e.size, m_miniSectorSize, true, out)
                                     : readChain(m_fat, e.start, e.size, m_sectorSize, false, out);
    }
    return false;
}

} // namespace office
