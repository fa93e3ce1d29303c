#include "platform/office/XlsxReader.h"

#include "platform/office/NumberFormatKind.h"

#include <QHash>
#include <QXmlStreamReader>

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

    struct Merge { int top, left, bottom, right; };
    QList<Merge> merges;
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
            const QStringList corners = ref.split(u':');
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (!ParseCellReference(corners.first(), &r1, &c1)
                || (corners.size() > 1 && !ParseCellReference(corners.at(1), &r2, &c2)) || corners.size() > 2)
                return badReference(ref);
            if (name == u"mergeCell" && corners.size() == 2)
                merges.append({r1, c1, r2, c2});
        } else if (name == u"row") {
            const QString r = xml.attributes().value(QStringLiteral("r")).toString();
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const qint64 n = r.toLongLong(&ok);
                if (!ok || n < 1 || n > kMaxSheetRows)
                    return badReference(r);
                row = int(n - 1);
            }
            if (row >= kMaxSheetRows)
                return badReference(QString::number(row + 1));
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
            if (!hasValue)
                continue;
            SheetCell cell;
            if (type == u"s") {
                const int i = value.toInt();
                cell.text = i >= 0 && i < m_sharedStrings.size() ? m_sharedStrings.at(i) : QString();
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
                cell.number = value.trimmed().toDouble(&ok);
                if (!ok) {
                    cell.text = value;
                } else {
                    const int kind = style >= 0 && style < m_styleDateKinds.size() ? m_styleDateKinds.at(style) : 0;
                    cell.kind = kind ? SheetCell::Date : SheetCell::Number;
                    if (kind) {
                        cell.date = DateOfSerial(cell.number, m_date1904);
                        cell.timeOnly = kind == 2;
                    }
                }
            }
            sheet->set(row, col, cell);
        }
    }
    if (!checkXml(xml, part)) {
        sheet->clear();
        return false;
    }
    // A merged range reads as its top-left value alone.
    for (const Merge &m : merges)
        sheet->keepTopLeftOnly(m.top, m.left, m.bottom, m.right);
    return true;
}

} // namespace office
