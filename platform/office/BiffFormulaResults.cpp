#include "platform/office/BiffFormulaResults.h"

#include "platform/office/NumberFormatKind.h"

#include <QtEndian>

#include <cstring>

namespace office {

namespace {

// Record types of the BIFF8 stream.
constexpr quint16 kRecFormula = 0x0006;
constexpr quint16 kRecEof = 0x000A;
constexpr quint16 kRecDateMode = 0x0022;
constexpr quint16 kRecFilePass = 0x002F;
constexpr quint16 kRecContinue = 0x003C;
constexpr quint16 kRecBoundSheet = 0x0085;
constexpr quint16 kRecXf = 0x00E0;
constexpr quint16 kRecString = 0x0207;
constexpr quint16 kRecFormat = 0x041E;
constexpr quint16 kRecBof = 0x0809;
constexpr int kRecordHeader = 4;
// A formula result whose last two bytes are 0xFFFF is no number; its first byte tells the kind.
constexpr quint8 kResultString = 0, kResultBool = 1, kResultError = 2, kResultEmpty = 3;

struct BiffRecord {
    quint16 type = 0;
    QByteArray data;
};

// Walks the records of the stream from an offset.
class BiffCursor {
public:
    BiffCursor(const QByteArray &stream, qsizetype at) : m_stream(stream), m_at(at) {}
    bool next(BiffRecord *record)
    {
        if (m_at < 0 || m_at + kRecordHeader > m_stream.size())
            return false;
        record->type = qFromLittleEndian<quint16>(m_stream.constData() + m_at);
        const quint16 length = qFromLittleEndian<quint16>(m_stream.constData() + m_at + 2);
        if (m_at + kRecordHeader + length > m_stream.size())
            return false;
        record->data = m_stream.mid(m_at + kRecordHeader, length);
        m_at += kRecordHeader + length;
        return true;
    }
    // The type of the next record without moving; 0 at the end.
    quint16 peekType() const
    {
        return m_at >= 0 && m_at + kRecordHeader <= m_stream.size()
            ? qFromLittleEndian<quint16>(m_stream.constData() + m_at)
            : 0;
    }

private:
    const QByteArray &m_stream;
    qsizetype m_at;
};

quint16 le16(const QByteArray &b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint8 byteAt(const QByteArray &b, qsizetype at)
{
    return at < b.size() ? quint8(b.at(at)) : 0;
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

// Characters of a BIFF8 string from at on: one byte each (Latin-1) or two (UTF-16LE).
void appendChars(const QByteArray &b, qsizetype *at, bool wide, int count, QString *out)
{
    const int available = int((b.size() - *at) / (wide ? 2 : 1));
    const int n = qBound(0, count, available);
    if (wide) {
        QList<char16_t> units(n);
        std::memcpy(units.data(), b.constData() + *at, size_t(n) * 2);
        for (char16_t &u : units)
            u = qFromLittleEndian(u);
        out->append(QStringView(units.constData(), n));
    } else {
        out->append(QLatin1StringView(b.constData() + *at, n));
    }
    *at += qsizetype(n) * (wide ? 2 : 1);
}

// A string with a 16-bit (long) or 8-bit (short) character count, its option byte, optional rich
// text and phonetic counts; characters that do not fit go on in the following CONTINUE records,
// each of which starts with a new option byte. Returns the characters read.
QString readUnicodeString(BiffRecord record, bool longCount, BiffCursor *continues)
{
    qsizetype at = 0;
    int count = longCount ? le16(record.data, 0) : byteAt(record.data, 0);
    at += longCount ? 2 : 1;
    quint8 flags = byteAt(record.data, at++);
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    QString text;
    while (true) {
        const int before = int(text.size());
        appendChars(record.data, &at, flags & 0x01, count, &text);
        count -= int(text.size()) - before;
        if (count <= 0 || !continues || continues->peekType() != kRecContinue || !continues->next(&record))
            break;
        at = 0;
        flags = byteAt(record.data, at++);
    }
    return text;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

struct Globals {
    bool encrypted = false;
    bool date1904 = false;
    QList<int> xfDateKinds; // by XF index
    QList<QPair<QString, quint32>> sheets; // worksheet name, offset of its BOF
};

Globals readGlobals(const QByteArray &stream)
{
    Globals globals;
    QHash<int, int> customKinds;
    QList<int> xfFormats;
    BiffCursor cursor(stream, 0);
    BiffRecord record;
    if (!cursor.next(&record) || record.type != kRecBof)
        return globals;
    while (cursor.next(&record) && record.type != kRecEof) {
        switch (record.type) {
        case kRecFilePass:
            globals.encrypted = true;
            return globals;
        case kRecDateMode:
            globals.date1904 = le16(record.data, 0) != 0;
            break;
        case kRecFormat: {
            const int id = le16(record.data, 0);
            BiffRecord code{record.type, record.data.mid(2)};
            customKinds.insert(id, FormatCodeDateKind(readUnicodeString(code, true, &cursor)));
            break;
        }
        case kRecXf:
            xfFormats.append(le16(record.data, 2));
            break;
        case kRecBoundSheet: {
            // Only worksheets (type 0) hold cells.
            if (record.data.size() < 8 || quint8(record.data.at(5)) != 0)
                break;
            BiffRecord name{record.type, record.data.mid(6)};
            globals.sheets.append({readUnicodeString(name, false, nullptr), le32(record.data, 0)});
            break;
        }
        default:
            break;
        }
    }
    for (int format : xfFormats)
        globals.xfDateKinds.append(customKinds.contains(format) ? customKinds.value(format) : BuiltInDateKind(format));
    return globals;
}

QList<FormulaCell> readSheetFormulas(const QByteArray &stream, quint32 offset, const Globals &globals)
{
    QList<FormulaCell> cells;
    BiffCursor cursor(stream, qsizetype(offset));
    BiffRecord record;
    if (!cursor.next(&record) || record.type != kRecBof)
        return cells;
    // A text result follows in the next STRING record (after any shared or array formula record).
    int pendingText = -1;
    while (cursor.next(&record) && record.type != kRecEof) {
        if (record.type == kRecBof) { // an embedded substream (a chart): skip to its end
            while (cursor.next(&record) && record.type != kRecEof) {
            }
            continue;
        }
        if (record.type == kRecString && pendingText >= 0) {
            cells[pendingText].text = readUnicodeString(record, true, &cursor);
            pendingText = -1;
            continue;
        }
        if (record.type != kRecFormula || record.data.size() < 14)
            continue;
        pendingText = -1;
        FormulaCell formula;
        formula.row = le16(record.data, 0);
        formula.col = le16(record.data, 2);
        const int xf = le16(record.data, 4);
        const QByteArray value = record.data.mid(6, 8);
        SheetCell &cell = formula.cell;
        if (quint8(value.at(6)) == 0xFF && quint8(value.at(7)) == 0xFF) {
            switch (quint8(value.at(0))) {
            case kResultString:
                pendingText = int(cells.size());
                break;
            case kResultBool:
                cell = SheetCell::ofBool(value.at(2));
                break;
            case kResultError:
                cell = SheetCell::ofKeptText({}, SheetCell::Error);
                formula.text = errorText(quint8(value.at(2)));
                break;
            case kResultEmpty:
                break;
            default:
                continue;
            }
        } else {
            const double number = qFromLittleEndian<double>(value.constData());
            const int kind = xf < globals.xfDateKinds.size() ? globals.xfDateKinds.at(xf) : 0;
            cell = kind ? SheetCell::ofSerial(number, globals.date1904, kind == 2) : SheetCell::ofNumber(number);
        }
        cells.append(formula);
    }
    return cells;
}

} // namespace

QHash<QString, QList<FormulaCell>> ReadBiffFormulaResults(const QByteArray &workbook)
{
    QHash<QString, QList<FormulaCell>> results;
    const Globals globals = readGlobals(workbook);
    if (globals.encrypted)
        return results;
    for (const auto &[name, offset] : globals.sheets)
        results.insert(name, readSheetFormulas(workbook, offset, globals));
    return results;
}

} // namespace office
