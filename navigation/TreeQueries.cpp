#include "navigation/TreeQueries.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/Session.h"

#include <QXmlStreamReader>

QList<QHash<QString, QString>> TreeDataRows(const QString &xml)
{
    QList<QHash<QString, QString>> rows;
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool inRow = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                inRow = reader.name() == QLatin1String("ROW");
                if (inRow)
                    rows.append(QHash<QString, QString>());
            } else if (depth == 3 && inRow) {
                const QString name = reader.name().toString().toUpper();
                rows.last().insert(name,
                                   reader.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return rows;
}

bool TreeQuery(const QString &sql, CGetData *reply)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    request.Route = g_nNetSign == 1 ? 0 : 1;
    return SendRequest(*reply, request) != 0 && reply->Status == 1;
}

bool TreeEdit(CSendData &request, CGetData *reply)
{
    request.Route = 0;
    return SendRequest(*reply, request) != 0 && reply->Status == 1;
}
