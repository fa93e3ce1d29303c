/*
 * Turns integers, texts, counts and object trees into little-endian bytes appended to one buffer,
 * and reads them back through a cursor over the caller's bytes. Loading goes through Take, which
 * checks the bounds and moves the cursor. WriteObject and ReadObject call the object's own
 * Serialize, which comes back here for fields and children. Both sides hand out numbers to classes
 * and objects in the same order, so a later tag can name a class by number; changing that order on
 * one side breaks the other.
 */
#include "data/CArchive.h"

#include "platform/TextConvert.h"

#include <QtEndian>

#include <cstring>

namespace {

// Object tags.
constexpr quint16 wNullTag = 0;             // no object
constexpr quint16 wNewClassTag = 0xFFFF;    // a class written for the first time follows
constexpr quint16 wClassTag = 0x8000;       // with a class number: a new object of that class
// Since 0x7FFF is taken as the escape, the largest number that fits a 16-bit tag is 0x7FFE.
constexpr quint16 wBigObjectTag = 0x7FFF;   // a 32-bit tag follows
constexpr quint32 dwBigClassTag = 0x80000000;
constexpr quint32 nMaxMapCount = 0x7FFFFFFF;

// Text prefix of the Unicode form.
constexpr quint8 kLengthEscape = 0xFF;
constexpr quint16 kUnicodeMarker = 0xFFFE;

} // namespace

CArchive::CArchive()
    : m_storing(true)
{
}

CArchive::CArchive(QByteArrayView data)
    : m_storing(false)
    , m_in(data)
{
    m_loadMap.push_back(nullptr); // number 0: no object
}

void CArchive::WriteWord(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    m_out.append(bytes, 2);
}

void CArchive::WriteDWord(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_out.append(bytes, 4);
}

void CArchive::WriteQWord(quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    m_out.append(bytes, 8);
}

void CArchive::WriteString(const QString &text)
{
    const quint64 length = quint64(text.size());
    WriteByte(kLengthEscape);
    WriteWord(kUnicodeMarker);
    // A text of 300 characters starts FF, FE FF, FF, 2C 01, followed by 600 bytes. Length 0xFFFE
    // already moves to the 32-bit form, which keeps that word for the marker. The count is in
    // UTF-16 units, so a surrogate pair counts as two.
    if (length < 0xFF) {
        WriteByte(quint8(length));
    } else if (length < 0xFFFE) {
        WriteByte(kLengthEscape);
        WriteWord(quint16(length));
    } else if (length < 0xFFFFFFFF) {
        WriteByte(kLengthEscape);
        WriteWord(0xFFFF);
        WriteDWord(quint32(length));
    } else {
        WriteByte(kLengthEscape);
        WriteWord(0xFFFF);
        WriteDWord(0xFFFFFFFF);
        WriteQWord(length);
    }
    const qsizetype start = m_out.size();
    m_out.resize(start + text.size() * 2);
    qToLittleEndian<quint16>(text.utf16(), text.size(), m_out.data() + start);
}

void CArchive::WriteCount(quint64 count)
{
    // 65534 is written as FE FF; 65535 equals the escape and becomes FF FF, then FF FF 00 00.
    if (count < 0xFFFF) {
        WriteWord(quint16(count));
    } else {
        WriteWord(0xFFFF);
        if (count < 0xFFFFFFFF) {
            WriteDWord(quint32(count));
        } else {
            WriteDWord(0xFFFFFFFF);
            WriteQWord(count);
        }
    }
}

void CArchive::WriteObject(const CObject *object)
{
    if (!object) {
        WriteWord(wNullTag);
        return;
    }
    // The map is keyed by address, so a stored object must stay alive and in place until storing
    // ends; another one at a reused address would be taken for it.
    if (const auto seen = m_storeMap.constFind(object); seen != m_storeMap.cend()) {
        // The same object again: only its number.
        if (*seen < wBigObjectTag) {
            WriteWord(quint16(*seen));
        } else {
            WriteWord(wBigObjectTag);
            WriteDWord(*seen);
        }
        return;
    }
    // One call may use two numbers, one for the class and one for the object. Stopping here keeps
    // both below 0x7FFFFFFF, so bit 31 stays free to mark class tags.
    if (m_mapCount >= nMaxMapCount - 1)
        throw CArchiveException(CArchiveException::genericException);

    const CRuntimeClass *runtimeClass = object->GetRuntimeClass();
    if (const auto known = m_storeMap.constFind(runtimeClass); known != m_storeMap.cend()) {
        if (*known < wBigObjectTag) {
            WriteWord(quint16(wClassTag | *known));
        } else {
            WriteWord(wBigObjectTag);
            WriteDWord(dwBigClassTag | *known);
        }
    } else {
        const auto nameLength = quint16(std::strlen(runtimeClass->m_lpszClassName));
        WriteWord(wNewClassTag);
        WriteWord(runtimeClass->m_wSchema);
        WriteWord(nameLength);
        Write(QByteArrayView(runtimeClass->m_lpszClassName, nameLength));
        // The class takes its number before the object: the first object stored gives class 1 and
        // object 2, and the next new object of that class starts with tag 0x8001.
        m_storeMap.insert(runtimeClass, m_mapCount++);
    }
    // Numbered before Serialize, so children get later numbers and a child pointing back here
    // finds a number instead of recursing without end.
    m_storeMap.insert(object, m_mapCount++);
    // Storing reads the object only; Serialize is shared with loading, hence not const.
    const_cast<CObject *>(object)->Serialize(*this);
}

const char *CArchive::Take(qsizetype length)
{
    // Compared before the cursor moves, so a refused read leaves the position unchanged.
    if (length < 0 || length > Remaining())
        throw CArchiveException(CArchiveException::endOfFile);
    const char *bytes = m_in.data() + m_pos;
    m_pos += length;
    return bytes;
}

quint8 CArchive::ReadByte()
{
    return quint8(*Take(1));
}

quint16 CArchive::ReadWord()
{
    return qFromLittleEndian<quint16>(Take(2));
}

quint32 CArchive::ReadDWord()
{
    return qFromLittleEndian<quint32>(Take(4));
}

quint64 CArchive::ReadQWord()
{
    return qFromLittleEndian<quint64>(Take(8));
}

QByteArray CArchive::ReadBytes(qint64 length)
{
    if (length <= 0)
        return QByteArray();
    // Checked against the data before anything is allocated.
    const char *bytes = Take(length);
    return QByteArray(bytes, length);
}

QString CArchive::ReadString()
{
    int charSize = 1;
    // In the single-byte form 03 41 42 43 gives "ABC"; a first byte of FF leads to a word that is
    // either a longer length or the Unicode marker.
    quint64 length = ReadByte();
    if (length == kLengthEscape) {
        length = ReadWord();
        if (length == kUnicodeMarker) {
            charSize = 2;
            length = ReadByte();
            if (length == kLengthEscape)
                length = ReadWord();
        }
        // Reached from both forms, as the wider length steps are the same.
        if (length == 0xFFFF) {
            length = ReadDWord();
            if (length == 0xFFFFFFFF)
                length = ReadQWord();
        }
    }
    // Dividing the limit avoids the overflow that multiplying a 64-bit length could cause.
    // Two-byte texts may have up to 134217728 characters.
    if (length > quint64(kMaxLength) / quint64(charSize))
        throw CArchiveException(CArchiveException::genericException);
    const qsizetype byteCount = qsizetype(length) * charSize;
    const char *bytes = Take(byteCount);

    QString text;
    if (charSize == 2) {
        text.resize(qsizetype(length));
        qFromLittleEndian<quint16>(bytes, qsizetype(length), text.data());
    } else {
        text = fromGbk(bytes, byteCount);
    }
    // The cursor is already past the full announced length, so cutting the text does not shift the
    // next read.
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

quint64 CArchive::ReadCount()
{
    quint64 count = ReadWord();
    if (count != 0xFFFF)
        return count;
    count = ReadDWord();
    if (count != 0xFFFFFFFF)
        return count;
    return ReadQWord();
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass *expected)
{
    const quint16 wTag = ReadWord();
    // Moves the class bit from bit 15 to bit 31, so short and long tags are tested alike: 0x8001
    // becomes 0x80000001, while 0x0005 stays 5.
    quint32 obTag;
    if (wTag == wBigObjectTag)
        obTag = ReadDWord();
    else
        obTag = (quint32(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    const CRuntimeClass *runtimeClass = nullptr;
    // Must be tested first, because 0xFFFF also has the class bit set and would otherwise pass for
    // a class number.
    if (wTag == wNewClassTag) {
        const quint16 schema = ReadWord();
        const quint16 nameLength = ReadWord();
        if (nameLength > kMaxClassNameLength)
            throw CArchiveException(CArchiveException::badClass);
        const char *name = Take(nameLength);
        runtimeClass = CRuntimeClass::FromName(QByteArrayView(name, nameLength));
        // Descriptors are compared by address, so a derived class is refused too; the static_cast
        // in ReadObjectOf relies on this exact match.
        if (!runtimeClass || (expected && runtimeClass != expected))
            throw CArchiveException(CArchiveException::badClass);
        if (schema != runtimeClass->m_wSchema)
            throw CArchiveException(CArchiveException::badSchema);
        m_loadMap.push_back(runtimeClass);
    } else if (obTag & dwBigClassTag) {
        const quint32 classIndex = obTag & ~dwBigClassTag;
        // A null entry is number 0 or an object's number, neither of which can name a class.
        if (classIndex == 0 || classIndex >= m_loadMap.size() || !m_loadMap[classIndex])
            throw CArchiveException(CArchiveException::badIndex);
        runtimeClass = m_loadMap[classIndex];
        if (expected && runtimeClass != expected)
            throw CArchiveException(CArchiveException::badClass);
    } else {
        // Null takes no number and skips the check against the expected class, so callers that
        // need an object must test for it.
        if (obTag == wNullTag)
            return nullptr;
        if (obTag >= m_loadMap.size() || m_loadMap[obTag])
            throw CArchiveException(CArchiveException::badIndex);
        // A second reference to an object already read: every record here has exactly one
        // owner, so sharing it would free it twice (or close a cycle of children).
        throw CArchiveException(CArchiveException::badClass);
    }

    if (m_depth >= kMaxObjectDepth)
        throw CArchiveException(CArchiveException::badIndex);
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    // Takes the object's number before its children are read, matching WriteObject; after
    // Serialize, every later class number would be off.
    m_loadMap.push_back(nullptr);
    ++m_depth;
    object->Serialize(*this);
    --m_depth;
    return object;
}
