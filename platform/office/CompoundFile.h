#pragma once
// Reads the streams of a compound document (the container of .xls and other old office files):
// a file system of fixed-size sectors chained through an allocation table, with small streams
// kept in a mini stream of 64-byte sectors. Only reading, and only what the root storage holds.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace office {

class CompoundFile {
public:
    // False when the bytes are no compound document or its tables are damaged.
    bool open(const QByteArray &bytes);
    // The names of the streams directly in the root storage.
    QStringList streamNames() const;
    // The whole stream of the root storage named name (case-insensitive); false when there is
    // none or its sector chain is broken.
    bool readStream(const QString &name, QByteArray *out) const;

private:
    struct DirEntry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 left = 0, right = 0, child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };
    bool readChain(const QList<quint32> &table, quint32 start, quint64 size, int sectorSize,
                   bool mini, QByteArray *out) const;
    bool sectorBytes(quint32 sector, QByteArray *out) const;
    QList<int> rootChildren() const;

    QByteArray m_bytes;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QList<DirEntry> m_dir;
    QByteArray m_miniStream;
};

} // namespace office
