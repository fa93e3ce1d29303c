#include "platform/office/BiffWorkbook.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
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
constexpr quint16 kRecMulRk = 0x00BD;
constexpr quint16 kRecRString = 0x00D6;
constexpr quint16 kRecXf = 0x00E0;
constexpr quint16 kRecSst = 0x00FC;
constexpr quint16 kRecLabelSst = 0x00FD;
constexpr quint16 kRecNumber = 0x0203;
constexpr quint16 kRecLabel = 0x0204;
constexpr quint16 kRecBoolErr = 0x0205;
constexpr quint16 kRecString = 0x0207;
constexpr quint16 kRecRk = 0x027E;
constexpr quint16 kRecFormat = 0x041E;
constexpr quint16 kRecBof = 0x0809;
constexpr int kRecordHeader = 4;
constexpr quint16 kBiff8Version = 0x0600;
constexpr quint16 kBofWorksheet = 0x0010;
// The cell records' common start: row, column and XF index, 16 bits each.
constexpr int kCellHeader = 6;
// A formula result whose last two bytes are 0xFFFF is no number; its first byte tells the kind.
constexpr quint8 kResultString = 0, kResultBool = 1, kResultError = 2, kResultEmpty = 3;

struct BiffRecord {
    quint16 type = 0;
    QByteArrayView data;
};

// Walks the records of the stream from an offset; stops at a record that runs past the end.
class BiffCursor {
public:
    BiffCursor(QByteArrayView stream, qsizetype at) : m_stream(stream), m_at(at) {}
    bool next(BiffRecord *record)
    {
        if (m_at < 0 || m_at + kRecordHeader > m_stream.size())
            return false;
        record->type = qFromLittleEndian<quint16>(m_stream.data() + m_at);
        const quint16 length = qFromLittleEndian<quint16>(m_stream.data() + m_at + 2);
        if (m_at + kRecordHeader + length > m_stream.size())
            return false;
        record->data = m_stream.sliced(m_at + kRecordHeader, length);
        m_at += kRecordHeader + length;
        return true;
    }
    // The type of the next record without moving; 0 at the end.
    quint16 peekType() const
    {
        return m_at >= 0 && m_at + kRecordHeader <= m_stream.size() ? qFromLittleEndian<quint16>(m_stream.data() + m_at)
                                                                     : 0;
    }

private:
    QByteArrayView m_stream;
    qsizetype m_at;
};

quint16 le16(QByteArrayView b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.data() + at) : 0;
}

quint32 le32(QByteArrayView b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.data() + at) : 0;
}

double leDouble(QByteArrayView b, qsizetype at)
{
    return at + 8 <= b.size() ? qFromLittleEndian<double>(b.data() + at) : 0;
}

// A record's data from an offset on, with the CONTINUE records that follow it, as one run of
// bytes: the characters of a string that pass a record's end go on in the next record after an
// option byte of their own (which tells whether they are one byte each or two); every other
// field just goes on.
class ContinuedRecord {
public:
    ContinuedRecord(const BiffRecord &first, qsizetype from, BiffCursor *cursor)
        : m_data(first.data.sliced(std::min(from, first.data.size())).toByteArray())
    {
        BiffRecord next;
        while (cursor && cursor->peekType() == kRecContinue && cursor->next(&next)) {
            m_starts.push_back(m_data.size());
            m_data += next.data;
        }
    }
    bool atEnd() const { return m_at >= m_data.size(); }
    bool ok() const { return m_ok; }
    quint32 take(int bytes)
    {
        if (m_at + bytes > m_data.size()) {
            m_ok = false;
            return 0;
        }
        const quint32 value = bytes == 1 ? quint8(m_data.at(m_at)) : bytes == 2 ? le16(m_data, m_at) : le32(m_data, m_at);
        m_at += bytes;
        return value;
    }
    // A string: a character count of 16 bits (8 when short), an option byte, the counts of its
    // rich-text runs and phonetic block where it has them, its characters, then those runs and
    // that block (passed over).
    bool readString(bool longCount, QString *text)
    {
        text->clear();
        qsizetype count = take(longCount ? 2 : 1);
        const quint8 options = quint8(take(1));
        const qsizetype runs = options & 0x08 ? take(2) : 0;
        const qsizetype phonetic = options & 0x04 ? take(4) : 0;
        bool wide = options & 0x01;
        text->reserve(count);
        while (m_ok && count > 0) {
            if (std::binary_search(m_starts.cbegin(), m_starts.cend(), m_at)) {
                wide = take(1) & 0x01;
                if (!m_ok)
                    return false;
            }
            const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), m_at);
            const qsizetype end = after == m_starts.cend() ? m_data.size() : *after;
            const qsizetype n = std::min(count, (end - m_at) / (wide ? 2 : 1));
            if (n == 0)
                return m_ok = false;
            if (wide) {
                QList<char16_t> units(n);
                std::memcpy(units.data(), m_data.constData() + m_at, std::size_t(n) * 2);
                for (char16_t &u : units)
                    u = qFromLittleEndian(u);
                text->append(QStringView(units.constData(), n));
            } else {
                text->append(QLatin1StringView(m_data.constData() + m_at, n));
            }
            m_at += n * (wide ? 2 : 1);
            count -= n;
        }
        m_at += runs * 4 + phonetic;
        return m_ok = m_ok && m_at <= m_data.size();
    }

private:
    QByteArray m_data;
    std::vector<qsizetype> m_starts; // where each CONTINUE record's bytes start
    qsizetype m_at = 0;
    bool m_ok = true;
};

QString cellErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// An RK number: 30 bits of a whole number or of a double's high bits, perhaps divided by 100.
double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString cutShortText()
{
    return QStringLiteral("工作簿的数据不完整(文件被截断或已损坏)，拒绝读取");
}

} // namespace

bool BiffWorkbook::IsBiff8(const QByteArray &stream)
{
    BiffCursor cursor(stream, 0);
    BiffRecord bof;
    return cursor.next(&bof) && bof.type == kRecBof && le16(bof.data, 0) == kBiff8Version;
}

bool BiffWorkbook::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool BiffWorkbook::open(QByteArray stream)
{
    m_stream = std::move(stream);
    if (!IsBiff8(m_stream))
        return fail(QStringLiteral("不是Excel 97及以后格式的工作簿"));
    QHash<int, DateFormat> customFormats;
    QList<int> xfFormatIds;
    BiffCursor cursor(m_stream, 0);
    BiffRecord record;
    cursor.next(&record); // the BOF
    bool ended = false;
    while (!ended && cursor.next(&record)) {
        switch (record.type) {
        case kRecEof:
            ended = true;
            break;
        case kRecFilePass:
            return fail(QStringLiteral("工作簿设有密码保护，不能读取"));
        case kRecDateMode:
            m_date1904 = le16(record.data, 0) != 0;
            break;
        case kRecFormat: {
            ContinuedRecord code(record, 2, &cursor);
            QString text;
            if (!code.readString(true, &text))
                return fail(cutShortText());
            customFormats.insert(le16(record.data, 0), FormatCodeDateFormat(text));
            break;
        }
        case kRecXf:
            xfFormatIds.append(le16(record.data, 2));
            break;
        case kRecBoundSheet: {
            // Only worksheets (type 0) hold cells.
            if (record.data.size() < 8 || quint8(record.data.at(5)) != 0)
                break;
            ContinuedRecord name(record, 6, nullptr);
            QString text;
            if (!name.readString(false, &text))
                return fail(cutShortText());
            m_sheetNames.append(text);
            m_sheetOffsets.append(le32(record.data, 0));
            break;
        }
        case kRecSst: {
            ContinuedRecord table(record, 8, &cursor);
            const qsizetype count = le32(record.data, 4);
            // Room for the strings declared, as many as the bytes can hold (3 bytes the least).
            m_stringSpans.reserve(std::size_t(std::min<qsizetype>(count, m_stream.size() / 3)));
            QString text;
            for (qsizetype i = 0; i < count && !table.atEnd(); ++i) {
                if (!table.readString(true, &text))
                    return fail(QStringLiteral("工作簿的共享字符串表已损坏，拒绝读取"));
                const QByteArray utf8 = text.toUtf8();
                m_stringSpans.push_back({m_strings.size(), utf8.size()});
                m_strings += utf8;
            }
            break;
        }
        default:
            break;
        }
    }
    if (!ended)
        return fail(cutShortText());
    for (int id : std::as_const(xfFormatIds))
        m_xfFormats.append(customFormats.contains(id) ? customFormats.value(id) : BuiltInDateFormat(id));
    return true;
}

const DateFormat &BiffWorkbook::formatOf(int xf) const
{
    static const DateFormat none;
    return xf >= 0 && xf < m_xfFormats.size() ? m_xfFormats.at(xf) : none;
}

bool BiffWorkbook::setNumber(SheetData *sheet, int row, int col, int xf, double number)
{
    const DateFormat &format = formatOf(xf);
    if (format.isDate() && !SheetCell::IsDateSerial(number))
        return fail(NoDateRefusal(row, col, number));
    if (!std::isfinite(number))
        return fail(NoNumberRefusal(row, col, QString::number(number)));
    sheet->set(row, col, format.isDate() ? SheetCell::ofSerial(number, m_date1904, format.timeOnly(), format.fractionDigits)
                                         : SheetCell::ofNumber(number));
    return true;
}

bool BiffWorkbook::readSheet(int index, SheetData *sheet)
{
    sheet->clear();
    if (index < 0 || index >= m_sheetNames.size())
        return fail(QStringLiteral("工作簿中没有第%1个工作表").arg(index + 1));
    BiffCursor cursor(m_stream, qsizetype(m_sheetOffsets.at(index)));
    BiffRecord record;
    if (!cursor.next(&record) || record.type != kRecBof || le16(record.data, 2) != kBofWorksheet)
        return fail(cutShortText());
    // The cells point into the shared strings.
    sheet->keep(m_strings);
    // A formula's text result follows in the next STRING record (after any shared or array
    // formula record); the cell is an empty text until it comes.
    int pendingRow = -1, pendingCol = -1;
    const auto refuse = [&](const QString &text) {
        sheet->clear();
        return fail(text);
    };
    while (true) {
        if (!cursor.next(&record))
            return refuse(cutShortText());
        if (record.type == kRecEof)
            break;
        if (record.type == kRecBof) {
            // An embedded substream (a chart): passed over to its end.
            while (cursor.next(&record) && record.type != kRecEof) {
            }
            if (record.type != kRecEof)
                return refuse(cutShortText());
            continue;
        }
        if (record.type == kRecString && pendingRow >= 0) {
            ContinuedRecord string(record, 0, &cursor);
            QString text;
            if (!string.readString(true, &text))
                return refuse(cutShortText());
            sheet->setText(pendingRow, pendingCol, text);
            pendingRow = -1;
            continue;
        }
        const bool cell = record.type == kRecLabelSst || record.type == kRecLabel || record.type == kRecRString
            || record.type == kRecNumber || record.type == kRecRk || record.type == kRecMulRk
            || record.type == kRecBoolErr || record.type == kRecFormula;
        if (!cell)
            continue;
        pendingRow = -1;
        if (record.data.size() < kCellHeader)
            return refuse(cutShortText());
        const int row = le16(record.data, 0);
        const int col = le16(record.data, 2);
        const int xf = le16(record.data, 4);
        if (col >= kMaxSheetColumns)
            return refuse(QStringLiteral("工作表引用超出范围，拒绝读取"));
        switch (record.type) {
        case kRecLabelSst: {
            const quint32 string = le32(record.data, kCellHeader);
            if (record.data.size() < kCellHeader + 4 || string >= m_stringSpans.size())
                return refuse(MissingSharedStringRefusal(row, col, QString::number(string)));
            const StringSpan &span = m_stringSpans[string];
            sheet->set(row, col, SheetCell::ofKeptText(QByteArrayView(m_strings).sliced(span.offset, span.size)));
            break;
        }
        case kRecLabel:
        case kRecRString: {
            ContinuedRecord label(record, kCellHeader, &cursor);
            QString text;
            if (!label.readString(true, &text))
                return refuse(cutShortText());
            sheet->setText(row, col, text);
            break;
        }
        case kRecNumber:
            if (record.data.size() < kCellHeader + 8)
                return refuse(cutShortText());
            if (!setNumber(sheet, row, col, xf, leDouble(record.data, kCellHeader)))
                return refuse(m_error);
            break;
        case kRecRk:
            if (record.data.size() < kCellHeader + 4)
                return refuse(cutShortText());
            if (!setNumber(sheet, row, col, xf, rkValue(le32(record.data, kCellHeader))))
                return refuse(m_error);
            break;
        case kRecMulRk: {
            // Row, first column, then an XF index and an RK number per column, then the last column.
            const qsizetype values = (record.data.size() - 6) / 6;
            if (values < 1 || col + values > kMaxSheetColumns)
                return refuse(cutShortText());
            for (qsizetype i = 0; i < values; ++i)
                if (!setNumber(sheet, row, col + int(i), le16(record.data, 4 + 6 * i), rkValue(le32(record.data, 6 + 6 * i))))
                    return refuse(m_error);
            break;
        }
        case kRecBoolErr:
            if (record.data.size() < kCellHeader + 2)
                return refuse(cutShortText());
            if (record.data.at(kCellHeader + 1))
                sheet->setText(row, col, cellErrorText(quint8(record.data.at(kCellHeader))), SheetCell::Error);
            else
                sheet->set(row, col, SheetCell::ofBool(record.data.at(kCellHeader) != 0));
            break;
        case kRecFormula: {
            if (record.data.size() < kCellHeader + 8)
                return refuse(cutShortText());
            const QByteArrayView value = record.data.sliced(kCellHeader, 8);
            if (quint8(value.at(6)) != 0xFF || quint8(value.at(7)) != 0xFF) {
                if (!setNumber(sheet, row, col, xf, leDouble(value, 0)))
                    return refuse(m_error);
                break;
            }
            switch (quint8(value.at(0))) {
            case kResultString:
                sheet->setText(row, col, QByteArrayView());
                pendingRow = row;
                pendingCol = col;
                break;
            case kResultBool:
                sheet->set(row, col, SheetCell::ofBool(value.at(2) != 0));
                break;
            case kResultError:
                sheet->setText(row, col, cellErrorText(quint8(value.at(2))), SheetCell::Error);
                break;
            case kResultEmpty:
            default:
                sheet->setText(row, col, QByteArrayView());
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

} // namespace office
