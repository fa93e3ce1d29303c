/*
 * Runs a query through SendQueryRequest and turns the reply's XML, a root element with ROW
 * children, into combo items; when the request fails, the box keeps just its blank item.
 */
#include "shell/ChildWindowCombo.h"

#include "foundation/QueryRequest.h"

#include <QComboBox>
#include <QXmlStreamReader>

void FillChildWindowCombo(QComboBox *box, int nodeId)
{
    if (!box)
        return;
    box->clear();
    box->addItem(QString());

    QueryReply reply;
    const QString sql =
        QStringLiteral("select ID,NodeName from Model where NodeType=3 and ParentID=%1").arg(nodeId);
    // PageSize 0: the whole list of windows, not one page of it.
    if (!SendQueryRequest(sql, 0, &reply) || reply.Status != 1)
        return;

    QXmlStreamReader reader(reply.DataXml);
    if (!reader.readNextStartElement())
        return;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("ROW")) {
            reader.skipCurrentElement();
            continue;
        }
        QString id;
        QString name;
        // readElementText moves past the cell's end tag, so this loop stops at the end of the ROW.
        // Cell names match in either case.
        while (reader.readNextStartElement()) {
            const QString cell = reader.name().toString();
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (cell.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                id = text;
            else if (cell.compare(QLatin1String("NODENAME"), Qt::CaseInsensitive) == 0)
                name = text;
        }
        // A row lacking either value is left out; NodeName "Pump" with ID 12 gives "Pump-12".
        if (!id.isEmpty() && !name.isEmpty())
            box->addItem(name + u'-' + id);
    }
}
