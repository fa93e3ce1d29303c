#include "platform/office/XlsxReader.h"

#include "platform/XmlScanner.h"
#include "platform/office/NumberFormatKind.h"

#include <QHash>
#include <QXmlStreamReader>

#include <charconv>

namespace office {

namespace {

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
                text += xml.readElementText();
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

// readStringItem on the fast reader; false when it stopped.
bool readStringItem(XmlScanner &xml, QString *text)
{
    text->clear();
    int phonetic = 0;
    for (int depth = 1; depth > 0;) {
        switch (xml.next()) {
        case XmlScanner::StartElement:
            if (xml.isElement("rPh")) {
                ++phonetic;
                ++depth;
            } else if (xml.isElement("t") && phonetic == 0) {
                *text += xml.readElementText();
                if (xml.stopped())
                    return false;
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

} // namespace

bool XlsxReader::ParseCellReference(QStringView ref, int *row, int *col)
{
    int i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxSheetColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].unicode() >= 128)
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > kMaxSheetRows)
            return false;
    }
    if (r < 1)
        return false;
    *row = int(r - 1);
    *col = int(c - 1);
    return true;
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
    m_sharedStrings.clear();
    m_styleDateKinds.clear();
    m_date1904 = false;
    if (!m_zip.open(path))
        return fail(m_zip.errorText());
    return readWorkbook() && readSharedStrings() && readStyles();
}

bool XlsxReader::readWorkbook()
{
    QByteArray data;
    const QString part = QStringLiteral("xl/workbook.xml");
    if (!readPart(part, &data))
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
        if (!readPart(relsPart, &data))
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
    QByteArray data;
    if (!readPart(part, &data))
        return false;
    if (readSharedStringsFast(data))
        return true;
    m_sharedStrings.clear();
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!checkXml(xml, part))
            return false;
        if (xml.isStartElement() && xml.name() == u"si") {
            m_sharedStrings.append(readStringItem(xml));
            if (!checkXml(xml, part))
                return false;
        }
    }
    return checkXml(xml, part);
}

bool XlsxReader::readSharedStringsFast(const QByteArray &data)
{
    XmlScanner xml(data);
    QString text;
    while (true) {
        switch (xml.next()) {
        case XmlScanner::EndDocument:
            return true;
        case XmlScanner::StartElement:
            if (xml.isElement("sst")) {
                // Room for the strings the table declares, as many as the part can hold.
                const qsizetype count = xml.rawAttribute("uniqueCount").toLongLong();
                m_sharedStrings.reserve(std::min<qsizetype>(count, data.size() / 8));
            } else if (xml.isElement("si")) {
                if (!readStringItem(xml, &text))
                    return false;
                m_sharedStrings.append(text);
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
    if (!readPart(part, &data))
        return false;
    QHash<int, int> customKinds;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!checkXml(xml, part))
            return false;
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                customKinds.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                   FormatCodeDateKind(xml.attributes().value(QStringLiteral("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                m_styleDateKinds.append(customKinds.contains(id) ? customKinds.value(id) : BuiltInDateKind(id));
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
    if (!readPart(part, &data))
        return false;

    QList<Merge> merges;
    if (!readSheetFast(data, sheet, &merges)) {
        sheet->clear();
        merges.clear();
        if (!readSheetSlow(part, data, sheet, &merges))
            return false;
    }
    // A merged range reads as its top-left value alone.
    for (const Merge &m : std::as_const(merges))
        sheet->keepTopLeftOnly(m.top, m.left, m.bottom, m.right);
    return true;
}

SheetCell XlsxReader::sharedStringCell(int index) const
{
    SheetCell cell;
    cell.text = index >= 0 && index < m_sharedStrings.size() ? m_sharedStrings.at(index) : QString();
    return cell;
}

SheetCell XlsxReader::numberCell(double number, int style) const
{
    SheetCell cell;
    cell.number = number;
    const int kind = style >= 0 && style < m_styleDateKinds.size() ? m_styleDateKinds.at(style) : 0;
    cell.kind = kind ? SheetCell::Date : SheetCell::Number;
    if (kind) {
        cell.date = DateOfSerial(cell.number, m_date1904);
        cell.timeOnly = kind == 2;
    }
    return cell;
}

SheetCell XlsxReader::cellOf(const QString &type, const QString &value, int style) const
{
    SheetCell cell;
    if (type == u"s") {
        return sharedStringCell(value.toInt());
    } else if (type == u"inlineStr" || type == u"str") {
        cell.text = value;
    } else if (type == u"b") {
        cell.kind = SheetCell::Bool;
        cell.number = value.trimmed() == u"1" ? 1 : 0;
        cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == u"e") {
        cell.kind = SheetCell::Error;
        cell.text = value;
    } else {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok)
            cell.text = value;
        else
            return numberCell(number, style);
    }
    return cell;
}

SheetCell XlsxReader::cellOfBytes(QByteArrayView type, QByteArrayView value, int style) const
{
    // A shared string and a plain number, the cells of most sheets, are read from the bytes.
    if (type == "s")
        return sharedStringCell(value.toInt());
    if (type.isEmpty() || type == "n") {
        double number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error == std::errc() && end == value.data() + value.size() && !value.isEmpty() && value.front() != '+')
            return numberCell(number, style);
    }
    return cellOf(QString::fromLatin1(type), QString::fromUtf8(value), style);
}

bool XlsxReader::readRange(const QString &ref, Merge *range, bool *twoCorners)
{
    const QStringList corners = ref.split(u':');
    *range = {};
    *twoCorners = corners.size() == 2;
    return corners.size() <= 2 && ParseCellReference(corners.first(), &range->top, &range->left)
        && (corners.size() == 1 || ParseCellReference(corners.at(1), &range->bottom, &range->right));
}

bool XlsxReader::readSheetFast(const QByteArray &data, SheetData *sheet, QList<Merge> *merges)
{
    XmlScanner xml(data);
    int row = -1, col = -1;
    while (true) {
        const XmlScanner::Token token = xml.next();
        if (token == XmlScanner::EndDocument)
            return true;
        if (token == XmlScanner::Stopped)
            return false;
        if (token != XmlScanner::StartElement)
            continue;
        if (xml.isElement("dimension") || xml.isElement("mergeCell")) {
            Merge range;
            bool twoCorners = false;
            if (!readRange(xml.attribute("ref"), &range, &twoCorners))
                return false;
            if (xml.isElement("mergeCell") && twoCorners)
                merges->append(range);
            // Room for the cells the dimension declares, as many as the part can hold.
            if (xml.isElement("dimension") && twoCorners)
                sheet->reserve(std::min(qint64(range.bottom - range.top + 1) * (range.right - range.left + 1),
                                        qint64(data.size() / 16)));
        } else if (xml.isElement("row")) {
            if (!nextRowNumber(xml.attribute("r"), &row))
                return false;
            col = -1;
        } else if (xml.isElement("c")) {
            // The cell's reference, type and style are plain ASCII (anything else: the slow road).
            const QByteArrayView ref = xml.rawAttribute("r");
            if (ref.isEmpty()) {
                if (!xml.attribute("r").isNull())
                    return false;
                row = std::max(row, 0);
                if (++col >= kMaxSheetColumns)
                    return false;
            } else if (!ParseCellReference(QString::fromLatin1(ref), &row, &col)) {
                return false;
            }
            const QByteArrayView type = xml.rawAttribute("t");
            if (type.isEmpty() && !xml.attribute("t").isNull())
                return false;
            const QByteArrayView styleText = xml.rawAttribute("s");
            const int style = styleText.isEmpty() ? 0 : styleText.toInt();
            if (styleText.isEmpty() && !xml.attribute("s").isNull())
                return false;
            QString value;
            QByteArrayView bytes;
            bool plain = false;
            bool hasValue = false;
            for (bool inCell = true; inCell;) {
                switch (xml.next()) {
                case XmlScanner::StartElement:
                    if (xml.isElement("v")) {
                        bytes = xml.readElementBytes(&plain, &value);
                        hasValue = true;
                    } else if (xml.isElement("is")) {
                        if (!readStringItem(xml, &value))
                            return false;
                        plain = false;
                        hasValue = true;
                    }
                    if (xml.stopped())
                        return false;
                    break;
                case XmlScanner::EndElement:
                    inCell = !xml.isElement("c");
                    break;
                case XmlScanner::Characters:
                    break;
                default:
                    return false;
                }
            }
            if (hasValue)
                sheet->set(row, col, plain ? cellOfBytes(type, bytes, style)
                                           : cellOf(QString::fromLatin1(type), value, style));
        }
    }
}

bool XlsxReader::readSheetSlow(const QString &part, const QByteArray &data, SheetData *sheet, QList<Merge> *mergeList)
{
    QList<Merge> &merges = *mergeList;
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
            while (!xml.atEnd()) {
                xml.readNext();
                if (!checkXml(xml, part)) {
                    sheet->clear();
                    return false;
                }
                if (xml.isStartElement()) {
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
            if (hasValue)
                sheet->set(row, col, cellOf(type, value, style));
        }
    }
    if (!checkXml(xml, part)) {
        sheet->clear();
        return false;
    }
    return true;
}

} // namespace office
