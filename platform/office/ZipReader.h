#pragma once
// Reads the parts of a zip package (.xlsx, .docx) over zlib, with caps on what a part may inflate
// to, so a hostile file (a zip bomb) is refused with a clear text instead of filling memory.
// (Our own small reader: QuaZip carries its own copy of minizip's symbols, which libxlsxwriter's
// minizip calls would land in within one process.)
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace office {

// No part may inflate past this many bytes, nor past kMaxInflateRatio times its packed size once
// it is larger than kRatioFloorBytes (tiny parts of repeated blanks pack far better than that).
constexpr qint64 kMaxPartBytes = qint64(512) * 1024 * 1024;
constexpr qint64 kMaxInflateRatio = 100;
constexpr qint64 kRatioFloorBytes = qint64(1024) * 1024;

// One reader is used by one thread at a time (it reads through one file handle); two parts read at
// once take a reader each.
class ZipReader {
public:
    bool open(const QString &path);
    void close();
    QStringList names() const { return m_names; }
    bool contains(const QString &name) const { return m_entries.contains(name); }
    // The inflated bytes of one part; false (errorText says why) when it is missing, damaged or
    // past a cap.
    bool read(const QString &name, QByteArray *data);
    // The size a part says it inflates to (-1 when there is no such part); a damaged or hostile
    // file may say anything, read() checks what actually comes out.
    qint64 declaredSize(const QString &name) const;
    QString errorText() const { return m_error; }
    // Called on the reading thread after each piece of a part's packed bytes is read from the
    // file, with the file's path and the part's bytes read so far; none when empty. A test
    // shortens the file there, as another program may while a part is read.
    static void SetPieceRead(std::function<void(const QString &path, qint64 read)> pieceRead);

private:
    struct Entry {
        int method = 0;
        quint32 crc = 0;
        qint64 packed = 0;
        qint64 size = 0;
        qint64 offset = 0;
    };
    bool fail(const QString &text);

    QFile m_file;
    QStringList m_names;
    QHash<QString, Entry> m_entries;
    QString m_error;
};

// Writes a zip package part by part (deflated), for the filled documents and test fixtures.
class ZipWriter {
public:
    explicit ZipWriter(const QString &path);
    bool add(const QString &name, const QByteArray &data);
    bool finish();

private:
    struct Written {
        QByteArray name;
        quint32 crc;
        quint32 packed;
        quint32 size;
        quint32 offset;
        quint16 method;
    };
    QFile m_file;
    QList<Written> m_written;
    bool m_ok = false;
};

} // namespace office
