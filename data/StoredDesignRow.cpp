#include "data/StoredDesignRow.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"

#include <QXmlStreamReader>

StoredDesignRow ReadStoredDesignRow(const QString &xml)
{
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
                row.bufIndex = reader.attributes().value(QLatin1String("BufIndex")).toString();
                reader.skipCurrentElement();
            } else {
                reader.skipCurrentElement();
            }
        }
        break;
    }
    while (!reader.atEnd())
        reader.readNext();
    row.parsed = !reader.hasError();
    return row;
}

bool QueryStoredDesign(int nodeId, CGetData *reply)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.BinaryAsBuffers = 1;
    request.Sql = QStringLiteral("select NodeType,ShowObject from model where id=%1").arg(nodeId);
    return SendRequest(*reply, request) && reply->Status == 1;
}
