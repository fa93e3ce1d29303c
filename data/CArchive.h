#pragma once
// The archive: writes records into, or reads them from, an archive image in memory.
//
// Byte form: integers 4 bytes little-endian; texts in the Unicode form (FF, FE FF, a character
// count, UTF-16LE characters), read also in the single-byte ANSI form; byte blocks raw; records
// written as objects behind a class tag, classes and objects numbered in one sequence from 1 per
// archive. Reading failures throw CArchiveException.
#include "data/CArchiveException.h"
#include "data/CObject.h"
#include "data/CRuntimeClass.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class CArchive
{
public:
    // Longest text a reader accepts; longer announced lengths are refused before any allocation.
    static constexpr qint64 kMaxLength = qint64(256) * 1024 * 1024;
    // Deepest nesting of objects a reader follows (designs nest a handful of levels).
    static constexpr int kMaxObjectDepth = 256;

    // A storing archive that appends to its own byte array.
    CArchive();
    // A loading archive over the caller's bytes, which must outlive it.
    explicit CArchive(QByteArrayView data);

    CArchive(const CArchive &) = delete;
    CArchive &operator=(const CArchive &) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // The image written so far (storing).
    const QByteArray &Bytes() const { return m_out; }
    QByteArray TakeBytes() { return std::move(m_out); }
    // Bytes not read yet (loading).
    qsizetype Remaining() const { return m_in.size() - m_pos; }

    // Storing.
    void WriteByte(quint8 value) { m_out.append(char(value)); }
    void WriteWord(quint16 value);
    void WriteDWord(quint32 value);
    void WriteQWord(quint64 value);
    void WriteInt(qint32 value) { WriteDWord(quint32(value)); }
    void Write(QByteArrayView bytes) { m_out.append(bytes.data(), bytes.size()); }
    // Unicode form: FF, FE FF, the length prefix, UTF-16LE characters.
    void WriteString(const QString &text);
    // Element count of an object array.
    void WriteCount(quint64 count);
    // The tag and, for an object not written yet, its fields; null writes 00 00.
    void WriteObject(const CObject *object);

    // Loading; each throws CArchiveException::endOfFile when the data ends first.
    quint8 ReadByte();
    quint16 ReadWord();
    quint32 ReadDWord();
    quint64 ReadQWord();
    qint32 ReadInt() { return qint32(ReadDWord()); }
    // Exactly length bytes; a length of 0 or less gives none.
    QByteArray ReadBytes(qint64 length);
    // Unicode or single-byte (GBK) form; the text ends at its first zero character.
    QString ReadString();
    quint64 ReadCount();
    // A new object of the class named by the tag (which must be `expected` unless that is null),
    // or null for the tag 00 00. Objects are owned by one parent, so a reference back to an
    // object already read is refused.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass *expected);

    template<class T>
    std::unique_ptr<T> ReadObjectOf()
    {
        std::unique_ptr<CObject> object = ReadObject(&T::RuntimeClass());
        return std::unique_ptr<T>(static_cast<T *>(object.release()));
    }

    // Writes or reads each field, depending on the direction.
    void Exchange(qint32 &value)
    {
        if (m_storing)
            WriteInt(value);
        else
            value = ReadInt();
    }
    void Exchange(QString &text)
    {
        if (m_storing)
            WriteString(text);
        else
            text = ReadString();
    }
    template<class... Fields>
    void Exchange(Fields &...fields)
        requires(sizeof...(Fields) > 1)
    {
        (Exchange(fields), ...);
    }

    // An object array of records of class T owned by the container: count, then each element.
    // Reading appends; every element must be a new, non-null object of class T.
    template<class T>
    void ExchangeObjectArray(std::vector<std::unique_ptr<T>> &elements)
    {
        if (m_storing) {
            WriteCount(elements.size());
            for (const auto &element : elements)
                WriteObject(element.get());
            return;
        }
        const quint64 count = ReadCount();
        // No reservation from the announced count: every element needs at least two bytes, so
        // a false count runs into the end of the data.
        for (quint64 i = 0; i < count; ++i) {
            std::unique_ptr<CObject> object = ReadObject(&T::RuntimeClass());
            if (!object)
                throw CArchiveException(CArchiveException::badIndex);
            elements.emplace_back(static_cast<T *>(object.release()));
        }
    }

private:
    bool m_storing;
    QByteArray m_out;
    QByteArrayView m_in;
    qsizetype m_pos = 0;
    // Storing: number of each class and object written. Loading: the class of each number, or
    // null for a number taken by an object (and for 0, no object).
    quint32 m_mapCount = 1;
    QHash<const void *, quint32> m_storeMap;
    std::vector<const CRuntimeClass *> m_loadMap;
    int m_depth = 0;

    const char *Take(qsizetype length);
};
