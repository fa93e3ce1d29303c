#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxEscapes.h"

#include "platform/NumberReading.h"
#include "platform/XmlScanner.h"
#include "platform/XmlShape.h"
#include "platform/XmlText.h"
#include "platform/office/NumberFormatKind.h"

#include <QHash>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <system_error>
#include <utility>

namespace office {

namespace {

// A first sheet that inflates to this much is inflated on a second thread; a smaller one is read
// when asked for (a thread costs more than it saves there).
constexpr qint64 kSheetInflatedAsideBytes = qint64(1024) * 1024;

// A sheet's rows are read in parts side by side where each part gets at least this many bytes.
constexpr qsizetype kRowPartBytes = qsizetype(1024) * 1024;

bool isTrue(QStringView v) { return v == u"1" || v == u"true"; }

QString attributeByLocalName(const QXmlStreamAttributes &attributes, QStringView local)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == local)
            return a.value().toString();
    return QString();
}

// Text of a shared or inline string item (<t>, or the <t> of its rich runs; phonetic runs left
// out); the reader stands on the item's start and ends on its end.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += DecodeXlsxEscapes(xml.readElementText());
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        } else if (xml.tokenType() == QXmlStreamReader::DTD) {
            break;
        }
    }
    return text;
}

// A string item's text read with the fast reader, in UTF-8: the bytes as written in the document
// where the text is one plain run (most are), else put together here.
struct ItemText {
    QByteArrayView written;
    QByteArray assembled;
    bool isAssembled = false;
    QByteArrayView utf8() const { return isAssembled ? QByteArrayView(assembled) : written; }
};

// readStringItem on the fast reader; false when it stopped.
bool readStringItem(XmlScanner &xml, ItemText *text)
{
    text->written = {};
    text->assembled.clear();
    text->isAssembled = false;
    int phonetic = 0;
    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::StartElement:
            if (xml.isElement("rPh")) {
                ++phonetic;
                ++depth;
            } else if (xml.isElement("t") && phonetic == 0) {
                bool plain = false;
                QString decoded;
                const QByteArrayView bytes = xml.readElementBytes(&plain, &decoded);
                if (xml.stopped())
                    return false;
                // A run with _xHHHH_ escapes (a carriage return, a control character) is decoded.
                if (plain ? HasXlsxEscape(bytes) : HasXlsxEscape(decoded)) {
                    decoded = DecodeXlsxEscapes(plain ? QString::fromUtf8(bytes) : decoded);
                    plain = false;
                }
                if (plain && !text->isAssembled && text->written.isNull()) {
                    text->written = bytes;
                } else {
                    // A second run, or a text with references: put together.
                    if (!text->isAssembled)
                        text->assembled = text->written.toByteArray();
                    text->isAssembled = true;
                    text->assembled += plain ? QByteArray(bytes.data(), bytes.size()) : decoded.toUtf8();
                }
            } else {
                ++depth;
            }
            break;
        case XmlScanner::EndElement:
            if (xml.isElement("rPh"))
                --phonetic;
            --depth;
            break;
        case XmlScanner::Characters:
            break;
        default:
            return false;
        }
    }
    return true;
}

// A whole number written in plain digits (a style or a string index); false for anything else.
bool plainNumber(QByteArrayView digits, qint64 *number)
{
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    qint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    *number = n;
    return true;
}

// Whether a formula cell holds the result its program computed last: a value, or an empty one
// only as the text result "" (t="str"). Generators that write formulas without computing them
// leave the value out or empty.
bool hasFormulaResult(bool hasValue, bool emptyValue, bool textType)
{
    return hasValue && (!emptyValue || textType);
}

// "inf", "infinity" and "nan" in any case and with a sign: a double's words for no finite value.
bool isNonFiniteWord(const QString &text)
{
    QString word = text.toLower();
    if (word.startsWith(u'+') || word.startsWith(u'-'))
        word.remove(0, 1);
    return word == u"inf" || word == u"infinity" || word == u"nan";
}

// QByteArrayView::toInt, fast for plain digits.
int intOf(QByteArrayView text)
{
    qint64 n = 0;
    return plainNumber(text, &n) && n <= std::numeric_limits<int>::max() ? int(n) : text.toInt();
}

// The row a row element's "r" names (0-based), or the row after *row without one; false for a
// number past the sheet's rows.
bool nextRowNumber(const QString &r, int *row)
{
    if (r.isEmpty()) {
        ++*row;
    } else {
        bool ok = false;
        const qint64 n = r.toLongLong(&ok);
        if (!ok || n < 1 || n > kMaxSheetRows)
            return false;
        *row = int(n - 1);
    }
    return *row < kMaxSheetRows;
}

char16_t codeAt(QStringView text, qsizetype i) { return text[i].unicode(); }
char16_t codeAt(QByteArrayView text, qsizetype i) { return char16_t(uchar(text[i])); }

template <typename Text>
bool parseCellReference(Text ref, int *row, int *col)
{
    qsizetype i = 0;
    qint64 c = 0;
    for (; i < ref.size(); ++i) {
        const char16_t letter = codeAt(ref, i);
        if (letter >= u'a' && letter <= u'z')
            c = c * 26 + (letter - u'a' + 1);
        else if (letter >= u'A' && letter <= u'Z')
            c = c * 26 + (letter - u'A' + 1);
        else
            break;
        if (c > kMaxSheetColumns)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        const char16_t digit = codeAt(ref, i);
        if (digit < u'0' || digit > u'9')
            return false;
        r = r * 10 + (digit - u'0');
        if (r > kMaxSheetRows)
            return false;
    }
    if (r < 1)
        return false;
    *row = int(r - 1);
    *col = int(c - 1);
    return true;
}

// Places a cell at its reference ("B3"), or without one just after the cell before it; false for
// a malformed reference or a place past the limits.
bool placeCell(QByteArrayView ref, int *row, int *col)
{
    if (ref.isEmpty()) {
        *row = std::max(*row, 0);
        return ++*col < kMaxSheetColumns;
    }
    return parseCellReference(ref, row, col);
}

// A cell as nearly every sheet writes it, read straight from the bytes.
struct PlainCell {
    QByteArrayView ref, type, style; // null where the cell lacks the attribute
    QByteArrayView value;            // null for a cell without one
};

// The cell at the start of the bytes when it has the plain shape: "<c", the attributes r, t and s
// only (each at most once, in any order, after one space, in double quotes, printable ASCII
// without blanks or references, not empty), then "/>", or ">" and one "<v>" holding printable
// ASCII without a reference or "]" (not empty), and "</v></c>". Its length in the bytes, with
// *cell; 0 for a cell of any other shape and for anything else, which the scanner then reads
// (and checks) as before.
qsizetype readPlainCell(QByteArrayView bytes, PlainCell *cell)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    if (end - begin < 3 || begin[0] != '<' || begin[1] != 'c')
        return 0;
    *cell = {};
    const char *p = begin + 2;
    while (true) {
        if (p == end)
            return 0;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/')
            return end - p >= 2 && p[1] == '>' ? p + 2 - begin : 0;
        if (end - p < 5 || p[0] != ' ' || p[2] != '=' || p[3] != '"')
            return 0;
        QByteArrayView *const value = p[1] == 'r' ? &cell->ref
            : p[1] == 't'                          ? &cell->type
            : p[1] == 's'                          ? &cell->style
                                                   : nullptr;
        if (!value || !value->isNull())
            return 0; // another attribute, or one twice
        p += 4;
        const char *const from = p;
        for (; p != end && *p != '"'; ++p) {
            const uchar b = uchar(*p);
            if (b <= 0x20 || b >= 0x7F || b == '<' || b == '&')
                return 0;
        }
        if (p == end || p == from)
            return 0;
        *value = QByteArrayView(from, p - from);
        ++p;
    }
    if (end - p < 3 || std::memcmp(p, "<v>", 3) != 0)
        return 0;
    p += 3;
    const char *const from = p;
    for (; p != end && *p != '<'; ++p) {
        const uchar b = uchar(*p);
        if (b < 0x20 || b >= 0x7F || b == '&' || b == ']')
            return 0;
    }
    constexpr char kEnd[] = "</v></c>";
    if (p == from || end - p < qsizetype(sizeof kEnd - 1) || std::memcmp(p, kEnd, sizeof kEnd - 1) != 0)
        return 0;
    cell->value = QByteArrayView(from, p - from);
    return p + sizeof kEnd - 1 - begin;
}

// The string item at the start of the bytes when it has the plain shape: "<si><t>" (or "<t
// xml:space="preserve">"), a text without markup, reference, carriage return, "]" or _xHHHH_
// escape, in UTF-8 that XML carries, then "</t></si>". Its length in the bytes, with its text; 0
// for an item of any other shape and for anything else, which the scanner then reads.
qsizetype readPlainItem(QByteArrayView bytes, QByteArrayView *text)
{
    constexpr QByteArrayView kStart("<si><t>"), kPreserved("<si><t xml:space=\"preserve\">"), kEnd("</t></si>");
    const qsizetype from = bytes.startsWith(kStart) ? kStart.size() : bytes.startsWith(kPreserved) ? kPreserved.size() : 0;
    if (from == 0)
        return 0;
    const qsizetype to = bytes.indexOf('<', from);
    if (to < 0 || !bytes.sliced(to).startsWith(kEnd))
        return 0;
    const QByteArrayView written = bytes.sliced(from, to - from);
    for (const char c : written)
        if (c == '&' || c == '\r' || c == ']')
            return 0;
    if (!IsXmlCarriableUtf8(written) || HasXlsxEscape(written))
        return 0;
    *text = written;
    return to + kEnd.size();
}

} // namespace

bool XlsxReader::ParseCellReference(QStringView ref, int *row, int *col)
{
    return parseCellReference(ref, row, col);
}

bool XlsxReader::ParseCellReference(QByteArrayView ref, int *row, int *col)
{
    return parseCellReference(ref, row, col);
}

bool XlsxReader::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool XlsxReader::readPart(const QString &name, QByteArray *data)
{
    if (!m_zip.read(name, data))
        return fail(m_zip.errorText());
    return true;
}

// A part read with QXmlStreamReader is first checked for its shape in one pass: that reader
// compares each attribute with those before it (time squared in the attributes of one element).
bool XlsxReader::checkShape(const QByteArray &data, const QString &part)
{
    const QString refusal = XmlShapeRefusal(data);
    return refusal.isEmpty() || fail(QStringLiteral("文件部件 %1 %2，拒绝读取").arg(part, refusal));
}

// After each token: a DOCTYPE is refused at once (no entity is ever expanded), and XML errors end
// the read.
bool XlsxReader::checkXml(QXmlStreamReader &xml, const QString &part)
{
    if (xml.tokenType() == QXmlStreamReader::DTD)
        return fail(QStringLiteral("文件部件 %1 含有DOCTYPE声明，拒绝读取").arg(part));
    if (xml.hasError())
        return fail(QStringLiteral("文件部件 %1 不是有效的XML: %2").arg(part, xml.errorString()));
    return true;
}

bool XlsxReader::open(const QString &path)
{
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_stringPart.clear();
    m_assembledStrings.clear();
    m_sharedStrings.clear();
    m_styleDateFormats.clear();
    m_date1904 = false;
    m_inflatedSheet = InflatedPart();
    if (!m_zip.open(path))
        return fail(m_zip.errorText());
    if (!readWorkbook())
        return false;
    // The first sheet (the one most imports read), when large, is inflated on a second thread
    // through a reader of its own while this one reads the shared strings and styles; readSheet
    // scans it. Its refusal, if any, is kept for readSheet, as the read there would give it. The
    // future is waited for on every way out of here (its destructor waits too).
    std::future<InflatedPart> inflating;
    if (!m_sheetParts.isEmpty() && m_zip.declaredSize(m_sheetParts.first()) >= kSheetInflatedAsideBytes) {
        try {
            inflating = std::async(std::launch::async, [path, part = m_sheetParts.first()] {
                InflatedPart inflated;
                ZipReader zip;
                if (!zip.open(path))
                    return inflated; // none: readSheet reads it itself
                inflated.ok = zip.read(part, &inflated.data);
                if (!inflated.ok)
                    inflated.error = zip.errorText();
                inflated.index = 0;
                return inflated;
            });
        } catch (const std::system_error &) {
            // No thread to be had: the sheet is read when asked for, as a small one.
        }
    }
    const bool ok = readSharedStrings() && readStyles();
    if (inflating.valid()) {
        // Refused here, the workbook never gets to its sheet: the inflated one is dropped unseen.
        if (ok)
            m_inflatedSheet = inflating.get();
        else
            inflating.wait();
    }
    return ok;
}

bool XlsxReader::readWorkbook()
{
    QByteArray data;
    const QString part = QStringLiteral("xl/workbook.xml");
    if (!readPart(part, &data) || !checkShape(data, part))
        return false;
    QStringList ids;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!checkXml(xml, part))
            return false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            m_date1904 = isTrue(xml.attributes().value(QStringLiteral("date1904")));
        } else if (xml.name() == u"sheet") {
            m_sheetNames.append(xml.attributes().value(QStringLiteral("name")).toString());
            ids.append(attributeByLocalName(xml.attributes(), u"id"));
        }
    }
    if (!checkXml(xml, part))
        return false;

    QHash<QString, QString> targets;
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (m_zip.contains(relsPart)) {
        if (!readPart(relsPart, &data) || !checkShape(data, relsPart))
            return false;
        QXmlStreamReader rels(data);
        while (!rels.atEnd()) {
            rels.readNext();
            if (!checkXml(rels, relsPart))
                return false;
            if (rels.isStartElement() && rels.name() == u"Relationship")
                targets.insert(rels.attributes().value(QStringLiteral("Id")).toString(),
                               rels.attributes().value(QStringLiteral("Target")).toString());
        }
        if (!checkXml(rels, relsPart))
            return false;
    }
    for (int i = 0; i < ids.size(); ++i) {
        QString target = targets.value(ids.at(i));
        if (target.isEmpty())
            target = QStringLiteral("worksheets/sheet%1.xml").arg(i + 1);
        m_sheetParts.append(target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
    }
    return true;
}

bool XlsxReader::readSharedStrings()
{
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!m_zip.contains(part))
        return true;
    if (!readPart(part, &m_stringPart))
        return false;
    if (readSharedStringsFast())
        return true;
    m_sharedStrings.clear();
    m_assembledStrings.clear();
    if (!checkShape(m_stringPart, part))
        return false;
    QXmlStreamReader xml(m_stringPart);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!checkXml(xml, part))
            return false;
        if (xml.isStartElement() && xml.name() == u"si") {
            addAssembledString(readStringItem(xml).toUtf8());
            if (!checkXml(xml, part))
                return false;
        }
    }
    return checkXml(xml, part);
}

void XlsxReader::addAssembledString(QByteArrayView utf8)
{
    m_sharedStrings.push_back({quint32(m_assembledStrings.size()), quint32(utf8.size()), true});
    m_assembledStrings += utf8;
}

bool XlsxReader::readSharedStringsFast()
{
    XmlScanner xml(m_stringPart);
    ItemText text;
    QByteArrayView plainText;
    while (true) {
        // Items of the plain shape are read here from the bytes; the scanner reads anything else.
        while (const qsizetype length = readPlainItem(xml.unread(), &plainText)) {
            m_sharedStrings.push_back({quint32(plainText.data() - m_stringPart.constData()), quint32(plainText.size()), false});
            xml.skip(length);
        }
        switch (xml.next()) {
        case XmlScanner::EndDocument:
            return true;
        case XmlScanner::StartElement:
            if (xml.isElement("sst")) {
                // Room for the strings the table declares, as many as the part can hold.
                const qsizetype count = xml.rawAttribute("uniqueCount").toLongLong();
                m_sharedStrings.reserve(std::size_t(std::clamp<qsizetype>(count, 0, m_stringPart.size() / 8)));
            } else if (xml.isElement("si")) {
                if (!readStringItem(xml, &text))
                    return false;
                if (text.isAssembled)
                    addAssembledString(text.assembled);
                else
                    m_sharedStrings.push_back({quint32(text.written.data() - m_stringPart.constData()),
                                               quint32(text.written.size()), false});
            }
            break;
        case XmlScanner::Stopped:
            return false;
        default:
            break;
        }
    }
}

bool XlsxReader::readStyles()
{
    const QString part = QStringLiteral("xl/styles.xml");
    if (!m_zip.contains(part))
        return true;
    QByteArray data;
    if (!readPart(part, &data) || !checkShape(data, part))
        return false;
    QHash<int, DateFormat> customFormats;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!checkXml(xml, part))
            return false;
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                customFormats.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                     FormatCodeDateFormat(xml.attributes().value(QStringLiteral("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                m_styleDateFormats.append(customFormats.contains(id) ? customFormats.value(id) : BuiltInDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return checkXml(xml, part);
}

bool XlsxReader::readSheet(int index, SheetData *sheet)
{
    sheet->clear();
    if (index < 0 || index >= m_sheetParts.size())
        return fail(QStringLiteral("工作簿中没有第%1个工作表").arg(index + 1));
    const QString part = m_sheetParts.at(index);
    QByteArray data;
    if (index == m_inflatedSheet.index) {
        InflatedPart inflated = std::exchange(m_inflatedSheet, InflatedPart());
        if (!inflated.ok)
            return fail(inflated.error);
        data = std::move(inflated.data);
    } else {
        // Another sheet: the inflated one is not held on to (read again if asked for).
        m_inflatedSheet = InflatedPart();
        if (!readPart(part, &data))
            return false;
    }

    QList<Merge> merges;
    if (!readSheetFast(data, sheet, &merges)) {
        sheet->clear();
        merges.clear();
        if (!readSheetSlow(m_sheetNames.at(index), part, data, sheet, &merges))
            return false;
    }
    // Shared-string cells point into the strings as read.
    sheet->keep(m_stringPart);
    sheet->keep(m_assembledStrings);
    // A merged range reads as its top-left value alone.
    for (const Merge &m : std::as_const(merges))
        sheet->keepTopLeftOnly(m.top, m.left, m.bottom, m.right);
    return true;
}

bool XlsxReader::setSharedStringCell(const CellSink &out, int row, int col, QByteArrayView index) const
{
    qint64 n = -1;
    if (!plainNumber(index.trimmed(), &n) || std::size_t(n) >= m_sharedStrings.size())
        return out.refuse(MissingSharedStringRefusal(row, col, QString::fromUtf8(index.first(std::min<qsizetype>(index.size(), 40)))));
    const StringSpan &span = m_sharedStrings[std::size_t(n)];
    const QByteArray &bytes = span.assembled ? m_assembledStrings : m_stringPart;
    out.sheet->set(row, col, SheetCell::ofKeptText(QByteArrayView(bytes.constData() + span.offset, span.size)));
    return true;
}

bool XlsxReader::setNumberCell(const CellSink &out, int row, int col, double number, int style) const
{
    const DateFormat format = style >= 0 && style < m_styleDateFormats.size() ? m_styleDateFormats.at(style) : DateFormat();
    if (format.isDate() && !SheetCell::IsDateSerial(number))
        return out.refuse(NoDateRefusal(row, col, number));
    // The format writes a number cell as a value a double holds: "INF" and "NaN" are no value
    // of a cell.
    if (!std::isfinite(number))
        return refuseNumber(out, row, col, QString::number(number));
    out.sheet->set(row, col, format.isDate()
                       ? SheetCell::ofSerial(number, m_date1904, format.timeOnly(), format.fractionDigits)
                       : SheetCell::ofNumber(number));
    return true;
}

bool XlsxReader::setCell(const CellSink &out, int row, int col, QStringView type, const QString &value, int style) const
{
    if (type == u"s")
        return setSharedStringCell(out, row, col, value.toUtf8());
    if (type == u"inlineStr") {
        out.sheet->setText(row, col, value); // decoded as its item was read
    } else if (type == u"str") {
        out.sheet->setText(row, col, DecodeXlsxEscapes(value));
    } else if (type == u"b") {
        out.sheet->set(row, col, SheetCell::ofBool(value.trimmed() == u"1"));
    } else if (type == u"e") {
        out.sheet->setText(row, col, value, SheetCell::Error);
    } else {
        // A number cell's value in the file's own ASCII form (not a user's typing), read by the
        // one reading of a number; one no double holds is refused, "inf" and "nan" too.
        const QString text = value.trimmed();
        const platform::NumberReading number = platform::ReadPlainNumber(text);
        if (number.verdict == platform::NumberReading::Number) {
            const QByteArray ascii = number.ascii.toLatin1();
            const QByteArrayView digits = ascii.startsWith('+') ? QByteArrayView(ascii).sliced(1) : QByteArrayView(ascii);
            double read = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), read);
            return setNumberCell(out, row, col, read, style);
        }
        if (number.verdict == platform::NumberReading::OutOfRange)
            return refuseNumber(out, row, col, text);
        if (isNonFiniteWord(text))
            return setNumberCell(out, row, col,
                                 text.contains(u'n', Qt::CaseInsensitive) && !text.contains(u'i', Qt::CaseInsensitive)
                                     ? std::numeric_limits<double>::quiet_NaN()
                                     : (text.startsWith(u'-') ? -1 : 1) * std::numeric_limits<double>::infinity(),
                                 style);
        out.sheet->setText(row, col, DecodeXlsxEscapes(value));
    }
    return true;
}

bool XlsxReader::refuseNumber(const CellSink &out, int row, int col, const QString &text)
{
    return out.refuse(NoNumberRefusal(row, col, text));
}

bool XlsxReader::setCellOfBytes(const CellSink &out, int row, int col, QByteArrayView type, QByteArrayView value,
                                int style) const
{
    // A shared string and a plain number, the cells of most sheets, are read from the bytes.
    if (type == "s")
        return setSharedStringCell(out, row, col, value);
    if (type.isEmpty() || type == "n") {
        double number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error == std::errc() && end == value.data() + value.size() && !value.isEmpty() && value.front() != '+')
            return setNumberCell(out, row, col, number, style);
    }
    return setCell(out, row, col, QString::fromLatin1(type), QString::fromUtf8(value), style);
}

template <typename Text>
bool XlsxReader::readRange(Text ref, Merge *range, bool *twoCorners)
{
    *range = {};
    const qsizetype colon = ref.indexOf(':');
    *twoCorners = colon >= 0;
    if (!*twoCorners)
        return parseCellReference(ref, &range->top, &range->left);
    const Text second = ref.sliced(colon + 1);
    return second.indexOf(':') < 0 && parseCellReference(ref.first(colon), &range->top, &range->left)
        && parseCellReference(second, &range->bottom, &range->right);
}

XlsxReader::FastRun XlsxReader::readFastRun(XmlScanner &xml, const CellSink &out, QList<Merge> *merges,
                                            RunPlace *place, qint64 *declaredCells, bool toSheetData) const
{
    ItemText inlineText;
    int &row = place->row;
    int &col = place->col;
    PlainCell plainCell;
    while (true) {
        // Cells of the plain shape are read here from the bytes; the scanner reads anything else.
        while (const qsizetype length = readPlainCell(xml.unread(), &plainCell)) {
            if (!placeCell(plainCell.ref, &row, &col))
                return FastRun::Stopped;
            if (!plainCell.value.isNull()
                && !setCellOfBytes(out, row, col, plainCell.type, plainCell.value,
                                   plainCell.style.isNull() ? 0 : intOf(plainCell.style)))
                return FastRun::Stopped;
            xml.skip(length);
        }
        const XmlScanner::Token token = xml.next();
        if (token == XmlScanner::EndDocument)
            return FastRun::Ended;
        if (token == XmlScanner::Stopped)
            return FastRun::Stopped;
        if (token != XmlScanner::StartElement)
            continue;
        if (xml.isElement("dimension") || xml.isElement("mergeCell")) {
            Merge range;
            bool twoCorners = false;
            if (!readRange(xml.attribute("ref"), &range, &twoCorners))
                return FastRun::Stopped;
            if (xml.isElement("mergeCell") && twoCorners)
                merges->append(range);
            // Room for the cells the dimension declares, as many as the bytes can hold.
            if (xml.isElement("dimension") && twoCorners) {
                *declaredCells = qint64(range.bottom - range.top + 1) * (range.right - range.left + 1);
                out.sheet->reserve(std::min(*declaredCells, place->bytes / 16));
            }
        } else if (xml.isElement("sheetData") && toSheetData) {
            return FastRun::AtSheetData;
        } else if (xml.isElement("row")) {
            // The row number, read from its digits where it is written plainly.
            qint64 number = 0;
            if (plainNumber(xml.rawAttribute("r"), &number)) {
                if (number < 1 || number > kMaxSheetRows)
                    return FastRun::Stopped;
                row = int(number - 1);
            } else if (place->rowNumberNeeded || !nextRowNumber(xml.attribute("r"), &row)) {
                return FastRun::Stopped;
            }
            place->rowNumberNeeded = false;
            col = -1;
        } else if (xml.isElement("c")) {
            // The cell's reference, type and style are plain ASCII (anything else: the slow road).
            const QByteArrayView ref = xml.rawAttribute("r");
            if ((ref.isEmpty() && !xml.attribute("r").isNull()) || !placeCell(ref, &row, &col))
                return FastRun::Stopped;
            const QByteArrayView type = xml.rawAttribute("t");
            if (type.isEmpty() && !xml.attribute("t").isNull())
                return FastRun::Stopped;
            const QByteArrayView styleText = xml.rawAttribute("s");
            const int style = styleText.isEmpty() ? 0 : intOf(styleText);
            if (styleText.isEmpty() && !xml.attribute("s").isNull())
                return FastRun::Stopped;
            QString value;
            QByteArrayView bytes;
            bool plain = false;
            bool hasValue = false;
            bool formula = false;
            for (bool inCell = true; inCell;) {
                switch (xml.next()) {
                case XmlScanner::StartElement:
                    formula = formula || xml.isElement("f");
                    if (xml.isElement("v")) {
                        bytes = xml.readElementBytes(&plain, &value);
                        hasValue = true;
                    } else if (xml.isElement("is")) {
                        if (!readStringItem(xml, &inlineText))
                            return FastRun::Stopped;
                        value = QString::fromUtf8(inlineText.utf8());
                        plain = false;
                        hasValue = true;
                    }
                    if (xml.stopped())
                        return FastRun::Stopped;
                    break;
                case XmlScanner::EndElement:
                    inCell = !xml.isElement("c");
                    break;
                case XmlScanner::Characters:
                    break;
                default:
                    return FastRun::Stopped;
                }
            }
            // A formula without its result: the stream reader names it.
            if (formula && !hasFormulaResult(hasValue, plain ? bytes.isEmpty() : value.isEmpty(), type == "str"))
                return FastRun::Stopped;
            if (!hasValue)
                continue;
            if (!(plain ? setCellOfBytes(out, row, col, type, bytes, style)
                        : setCell(out, row, col, QString::fromLatin1(type), value, style)))
                return FastRun::Stopped;
        }
    }
}

bool XlsxReader::readSheetFast(const QByteArray &data, SheetData *sheet, QList<Merge> *merges) const
{
    // The fast road's refusals are not kept: where it stops, the stream reader reads the sheet
    // and gives the refusal.
    QString refusal;
    XmlScanner xml(data);
    RunPlace place;
    place.bytes = data.size();
    qint64 declaredCells = std::numeric_limits<qint64>::max();
    const FastRun head = readFastRun(xml, {sheet, &refusal}, merges, &place, &declaredCells, true);
    if (head != FastRun::AtSheetData)
        return head == FastRun::Ended;
    const std::vector<qsizetype> starts = rowPartStarts(data, xml);
    if (starts.size() > 1) {
        if (readRowParts(xml, starts, place, declaredCells, sheet, merges))
            return true;
        // A part stopped: the whole sheet is read again in one run, which stops (or not) where
        // it would have without the parts.
        sheet->clear();
        merges->clear();
        xml = XmlScanner(data);
        place = RunPlace();
        place.bytes = data.size();
        return readFastRun(xml, {sheet, &refusal}, merges, &place, &declaredCells, false) == FastRun::Ended;
    }
    return readFastRun(xml, {sheet, &refusal}, merges, &place, &declaredCells, false) == FastRun::Ended;
}

std::vector<qsizetype> XlsxReader::rowPartStarts(const QByteArray &data, const XmlScanner &xml)
{
    // At least kRowPartBytes a part, one part a core up to four.
    const qsizetype from = xml.position();
    const qsizetype rest = data.size() - from;
    const int parts = int(std::clamp<qsizetype>(rest / kRowPartBytes, 1, std::clamp(QThread::idealThreadCount(), 1, 4)));
    std::vector<qsizetype> starts{from};
    if (xml.unread().isEmpty())
        return starts; // "<sheetData/>", or the reader stopped
    for (int k = 1; k < parts; ++k) {
        // A row's start: "<row" and a blank (a row with attributes; one without says no number,
        // and its part would stop). Inside a comment or CDATA it starts no row, but then the
        // part before it stops at the comment's start, and the sheet is read in one run.
        qsizetype at = from + qsizetype(qint64(rest) * k / parts);
        while ((at = data.indexOf("<row", at)) >= 0) {
            const char after = at + 4 < data.size() ? data.at(at + 4) : '\0';
            if (after == ' ' || after == '\t' || after == '\n' || after == '\r')
                break;
            at += 4;
        }
        if (at < 0)
            break;
        if (at > starts.back())
            starts.push_back(at);
    }
    return starts;
}

bool XlsxReader::readRowParts(const XmlScanner &xml, const std::vector<qsizetype> &starts, const RunPlace &place,
                              qint64 declaredCells, SheetData *sheet, QList<Merge> *merges) const
{
    // Each part from a row's start to the next part's start (the last to the document's end),
    // into a sheet of its own (the first into the sheet), its cells then appended in order.
    const std::size_t parts = starts.size();
    std::vector<SheetData> sheets(parts);
    std::vector<QList<Merge>> partMerges(parts);
    std::vector<char> ended(parts, 0);
    const auto readPart = [&](std::size_t i) {
        const qsizetype to = i + 1 < parts ? starts[i + 1] : xml.position() + xml.unread().size();
        XmlScanner scanner = xml.part(starts[i], to);
        SheetData *target = i == 0 ? sheet : &sheets[i];
        RunPlace partPlace = i == 0 ? place : RunPlace();
        partPlace.bytes = to - starts[i];
        // A later part knows its row only from a row's number.
        partPlace.rowNumberNeeded = i > 0;
        qint64 declared = declaredCells;
        if (i > 0)
            target->reserve(std::min(declaredCells, partPlace.bytes / 16));
        QString refusal;
        ended[i] = readFastRun(scanner, {target, &refusal}, &partMerges[i], &partPlace, &declared, false) == FastRun::Ended;
    };
    try {
        // The futures wait for their threads when they go, also when a thread cannot be had.
        std::vector<std::future<void>> others;
        for (std::size_t i = 1; i < parts; ++i)
            others.push_back(std::async(std::launch::async, readPart, i));
        readPart(0);
        for (std::future<void> &other : others)
            other.get();
    } catch (const std::system_error &) {
        return false; // no thread to be had: read in one run
    }
    if (std::find(ended.cbegin(), ended.cend(), 0) != ended.cend())
        return false;
    for (std::size_t i = 0; i < parts; ++i) {
        if (i > 0)
            sheet->append(std::move(sheets[i]));
        merges->append(partMerges[i]);
    }
    return true;
}

bool XlsxReader::readSheetSlow(const QString &sheetName, const QString &part, const QByteArray &data, SheetData *sheet,
                               QList<Merge> *mergeList)
{
    QList<Merge> &merges = *mergeList;
    if (!checkShape(data, part))
        return false;
    QXmlStreamReader xml(data);
    int row = -1, col = -1;
    auto badReference = [&](const QString &ref) {
        sheet->clear();
        return fail(QStringLiteral("工作表引用 %1 超出范围或格式错误，拒绝读取").arg(ref));
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!checkXml(xml, part)) {
            sheet->clear();
            return false;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"dimension" || name == u"mergeCell") {
            const QString ref = xml.attributes().value(QStringLiteral("ref")).toString();
            Merge range;
            bool twoCorners = false;
            if (!readRange(ref, &range, &twoCorners))
                return badReference(ref);
            if (name == u"mergeCell" && twoCorners)
                merges.append(range);
        } else if (name == u"row") {
            const QString r = xml.attributes().value(QStringLiteral("r")).toString();
            if (!nextRowNumber(r, &row))
                return badReference(r.isEmpty() ? QString::number(row + 1) : r);
            col = -1;
        } else if (name == u"c") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString ref = attributes.value(QStringLiteral("r")).toString();
            if (ref.isEmpty()) {
                // A cell without a reference follows the one before it.
                row = std::max(row, 0);
                if (++col >= kMaxSheetColumns)
                    return badReference(QStringLiteral("%1列").arg(col + 1));
            } else if (!ParseCellReference(ref, &row, &col)) {
                return badReference(ref);
            }
            const QString type = attributes.value(QStringLiteral("t")).toString();
            const int style = attributes.value(QStringLiteral("s")).toInt();
            QString value;
            bool hasValue = false;
            bool formula = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (!checkXml(xml, part)) {
                    sheet->clear();
                    return false;
                }
                if (xml.isStartElement()) {
                    formula = formula || xml.name() == u"f";
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                        hasValue = true;
                    } else if (xml.name() == u"is") {
                        value = readStringItem(xml);
                        hasValue = true;
                    }
                    if (!checkXml(xml, part)) {
                        sheet->clear();
                        return false;
                    }
                } else if (xml.isEndElement() && xml.name() == u"c") {
                    break;
                }
            }
            if (formula && !hasFormulaResult(hasValue, value.isEmpty(), type == u"str")) {
                sheet->clear();
                return fail(QStringLiteral("工作表 %1 第%2行第%3列是没有计算结果的公式,请在电子表格程序中打开并保存后再导入")
                                .arg(sheetName).arg(row + 1).arg(col + 1));
            }
            if (hasValue && !setCell({sheet, &m_error}, row, col, type, value, style)) {
                sheet->clear();
                return false;
            }
        }
    }
    if (!checkXml(xml, part)) {
        sheet->clear();
        return false;
    }
    return true;
}

} // namespace office
