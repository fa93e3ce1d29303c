/*
 * Finds the node type and the design's buffer index in the first ROW of a reply document. A quick
 * scanner tries first; if it stops anywhere, its result is thrown away and QXmlStreamReader reads
 * the same text from the start. Both readings follow the same rules, so a change to one belongs in
 * the other as well. The query at the end selects the two columns in the order these rules rely
 * on.
 */
#include "data/StoredDesignRow.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"

#include "platform/XmlScanner.h"

#include <QXmlStreamReader>

#include <optional>

namespace {

// The quick reading of the plain document the data service writes; nothing where the scanner
// stops short of its end, and the stream reader then reads the document.
std::optional<StoredDesignRow> readPlainRow(const QString &xml)
{
    const QByteArray utf8 = xml.toUtf8();
    XmlScanner scanner(utf8);
    StoredDesignRow row;
    XmlScanner::Token token = scanner.next();
    for (; token != XmlScanner::EndDocument && token != XmlScanner::Stopped; token = scanner.next()) {
        if (token != XmlScanner::StartElement || !scanner.isElement("ROW"))
            continue;
        row.hasRow = true;
        // Each child element is consumed whole in the body, so the end element that stops this
        // loop is the ROW's own.
        for (token = scanner.next(); token != XmlScanner::EndElement && token != XmlScanner::Stopped;
             token = scanner.next()) {
            if (token != XmlScanner::StartElement)
                continue;
            if (scanner.isElement("NODETYPE")) {
                // Text that is not a number gives 0, and hasNodeType is still set.
                row.nodeType = scanner.readElementText().trimmed().toInt();
                row.hasNodeType = true;
            } else if (scanner.isElement("SHOWOBJECT") && row.hasNodeType && !row.hasShowObject) {
                // A SHOWOBJECT before NODETYPE, or a second one, falls to the branch below and is
                // skipped.
                row.hasShowObject = true;
                row.bufIndex = scanner.attribute("BufIndex");
                scanner.skipElement();
            } else {
                scanner.skipElement();
            }
            if (scanner.stopped())
                return std::nullopt;
        }
        break;
    }
    // Later content is read only to learn whether the scanner reaches the end; if not, the row
    // already found is not used.
    while (token != XmlScanner::EndDocument && token != XmlScanner::Stopped)
        token = scanner.next();
    if (token == XmlScanner::Stopped)
        return std::nullopt;
    row.parsed = true;
    return row;
}

} // namespace

StoredDesignRow ReadStoredDesignRow(const QString &xml)
{
    if (const std::optional<StoredDesignRow> plain = readPlainRow(xml))
        return *plain;
    StoredDesignRow row;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"ROW")
            continue;
        row.hasRow = true;
        while (reader.readNextStartElement()) {
            if (reader.name() == u"NODETYPE") {
                row.nodeType = reader.readElementText().trimmed().toInt();
                row.hasNodeType = true;
            } else if (reader.name() == u"SHOWOBJECT" && row.hasNodeType && !row.hasShowObject) {
                row.hasShowObject = true;
                // The attribute has to be read before the skip, which moves the reader past this
                // start element.
                row.bufIndex = reader.attributes().value(QLatin1String("BufIndex")).toString();
                reader.skipCurrentElement();
            } else {
                reader.skipCurrentElement();
            }
        }
        break;
    }
    // atEnd is also true after an error, so this ends on malformed text as well.
    while (!reader.atEnd())
        reader.readNext();
    // The other fields may be filled although this is false, when the error comes after them.
    row.parsed = !reader.hasError();
    return row;
}

bool QueryStoredDesign(int nodeId, CGetData *reply)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.BinaryAsBuffers = 1;
    // NodeType stands first because the readers accept a SHOWOBJECT only after a NODETYPE.
    request.Sql = QStringLiteral("select NodeType,ShowObject from model where id=%1").arg(nodeId);
    return SendRequest(*reply, request) && reply->Status == 1;
}
