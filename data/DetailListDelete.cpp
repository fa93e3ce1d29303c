#include "data/DetailListDelete.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/KeyStatements.h"
#include "data/KeyValueList.h"
#include "data/ReplyValueForm.h"
#include "data/RequestNames.h"
#include "data/RowReferences.h"
#include "data/StatementLiteral.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"
#include "platform/db/AdoConnection.h"

#include <QXmlStreamReader>

namespace {


struct DetailList {
    QString id;
    QString ctrlName;
    QString table;
    QList<QPair<QString, QString>> links; // field, value
};

// Reads one detail list's document: the texts of ID, CTRLNAME and DATALIST, looked for one after
// the other, then the ITEM children of a FIELDITEM that follows.
bool readDetailList(const QString &text, DetailList *list)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    const QStringList names = {QStringLiteral("ID"), QStringLiteral("CTRLNAME"),
                               QStringLiteral("DATALIST")};
    QString *targets[] = {&list->id, &list->ctrlName, &list->table};
    int next = 0;
    while (reader.readNextStartElement()) {
        if (next < 3 && reader.name() == names.at(next)) {
            *targets[next++] = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (next == 3 && reader.name() == QLatin1String("FIELDITEM")) {
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("ITEM")) {
                    reader.skipCurrentElement();
                    continue;
                }
                const QString key = reader.attributes().value(QStringLiteral("KEY")).toString();
                list->links.append({key, reader.readElementText(QXmlStreamReader::SkipChildElements)});
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// The first script of the moment with the "?name" parameters bound from the current detail row,
// in one pass; empty, with the reason in refusal, when a value cannot stand where its reference
// does.
BoundScript firstScript(CADORecordset &triggers, int moment, CADORecordset &row, adodb::Engine engine,
                        QString *refusal)
{
    if (!triggers.SetFilter(QStringLiteral("STime=%1").arg(moment)) || triggers.IsEOF())
        return {};
    triggers.MoveFirst();
    ReferenceSources sources;
    sources.questionValues = RecordValues(row);
    return BindScript(triggers.GetFieldText(QStringLiteral("SQLText"), kDecimals, kDateAndTime), sources,
                      engine, nullptr, refusal);
}

} // namespace

bool CollectDetailRowTriggers(CLocalDataService &service, const QString &windowId,
                              const QString &ctrlName, BoundScript &beforeDelete, BoundScript &afterDelete,
                              CADORecordset &detail)
{
    CADORecordset triggers(&service.Connection());
    const auto connection = service.Connection().GetConnection();
    if (!connection || !connection->driver())
        return true;
    // The window as a number when it is one, else as a text; the control as a text.
    const adodb::DbDriver &driver = *connection->driver();
    if (!triggers.OpenOne(QStringLiteral("select * from TheTrigger where ID=%1 and CtrlName=%2")
                              .arg(driver.placeholder(1), driver.placeholder(2)),
                          {KeyValueParameter(-1, KeyListValue{windowId, false}),
                           KeyValueParameter(200, KeyListValue{ctrlName, true})})
        || !triggers.IsOpen() || detail.IsEOF())
        return true;
    const adodb::Engine engine = service.Connection().GetEngine();
    QString refusal;
    beforeDelete = firstScript(triggers, 3, detail, engine, &refusal);
    if (refusal.isEmpty())
        afterDelete = firstScript(triggers, 7, detail, engine, &refusal);
    if (refusal.isEmpty())
        return true;
    beforeDelete.clear();
    afterDelete.clear();
    service.Connection().SetLastError(refusal);
    return false;
}

bool DeleteDetailLists(CLocalDataService &service, const QString &document)
{
    if (document.isEmpty())
        return true;
    QList<XmlItem> items;
    if (!ReadXmlItems(document, &items))
        return false;
    for (const XmlItem &item : std::as_const(items)) {
        DetailList list;
        if (!readDetailList(item.text, &list))
            return false;
        // The column types first; then only the detail rows of the master are read. The table
        // and its link fields as the catalogue names them (data/RequestNames).
        CADORecordset columns(&service.Connection());
        QString table;
        if (!OpenCatalogTable(service.Connection(), columns, list.table, &table))
            return false;
        const auto connection = service.Connection().GetConnection();
        if (!connection || !connection->driver())
            return false;
        // Each link field equal to its value, bound by the field's type (KeyValueParameter).
        QStringList conditions;
        QList<QVariant> values;
        bool known = true;
        for (const auto &[field, value] : std::as_const(list.links)) {
            const QString column = CatalogColumn(columns, field, list.table, nullptr);
            known = known && !column.isEmpty();
            values.append(KeyValueParameter(columns.GetFieldType(field), KeyListValue{value, false}));
            conditions.append(column + u'=' + connection->driver()->placeholder(int(values.size())));
        }
        // A list that names no link, or a field the table does not have, selects nothing.
        if (conditions.isEmpty() || !known)
            continue;
        CADORecordset rows(&service.Connection());
        if (!rows.OpenOne(QStringLiteral("select * from %1 where ").arg(table) + conditions.join(QStringLiteral(" and ")),
                          values)
            || !rows.IsOpen())
            return false;
        while (rows.GetRecordCount() > 0) {
            rows.MoveFirst();
            BoundScript before;
            BoundScript after;
            if (!CollectDetailRowTriggers(service, list.id, list.ctrlName, before, after, rows)
                || !service.Connection().ExecuteDesigned(before, true) || !rows.Delete()
                || !service.Connection().ExecuteDesigned(after, true))
                return false;
        }
    }
    return true;
}
