#include "data/ImportRows.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/KeyValueList.h"
#include "data/SaveTransaction.h"
#include "foundation/StartupText.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

struct ImportDocument {
    QStringList columns;
    QList<QHash<QString, QString>> rows; // column name -> cell text (first element of that name)
};

// Reads the column names and the rows; false when the text is no well-formed document.
bool readImportDocument(const QString &text, ImportDocument &document)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("FIELD")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("COL"))
                    document.columns.append(reader.readElementText());
                else
                    reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("ROW")) {
            QHash<QString, QString> row;
            while (reader.readNextStartElement()) {
                const QString name = reader.name().toString();
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!row.contains(name))
                    row.insert(name, value);
            }
            document.rows.append(row);
        } else {
            reader.skipCurrentElement();
        }
    }
    return !reader.hasError();
}


bool isDateTimeType(int type)
{
    return type == 7 || type == 133 || type == 134 || type == 135;
}

void assignCell(CADORecordset &table, const QString &column, const QString &cell)
{
    const QString text = cell.trimmed();
    const int type = table.GetFieldType(column);
    if (text.isEmpty() && isDateTimeType(type)) {
        table.SetFieldNull(column);
        return;
    }
    if (text.isEmpty() && IsNumberKeyType(type)) {
        table.SetFieldText(QStringLiteral("0"), column);
        return;
    }
    table.SetFieldText(text, column);
}

} // namespace

void HandleImportRows(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &)
{
    CADORecordset table(&service.Connection());
    // The table is the grid's own, as its designer wrote it.
    if (!table.OpenQuery(QStringLiteral("select * from %1 where 1=2").arg(request.TableName)))
        return;
    ImportDocument document;
    if (!readImportDocument(request.Contents, document) || document.columns.isEmpty())
        return;
    // All rows or none: the first row that cannot be stored, and a refused commit, roll the
    // whole import back.
    SaveTransaction transaction(service.Connection());
    if (!transaction.Begin(reply))
        return;
    int counter = 0;
    bool failed = document.rows.isEmpty();
    for (const QHash<QString, QString> &row : document.rows) {
        if (!table.AddNew()) {
            SendStartupText(QStringLiteral("AddNew失败"));
            failed = true;
            break;
        }
        for (const QString &column : document.columns)
            if (row.contains(column))
                assignCell(table, column, row.value(column));
        if (!table.Update()) {
            table.CancelUpdate();
            SendStartupText(QStringLiteral("导入第%1行失败").arg(counter));
            failed = true;
            break;
        }
        SendStartupText(QStringLiteral("成功导入第%1行").arg(counter));
        ++counter;
    }
    reply.Status = failed ? 0 : 1;
    if (transaction.Finish(reply)) {
        SendStartupText(QStringLiteral("成功导入第%1行").arg(counter));
        return;
    }
    // The error of the row that failed, or of the refused commit; an import without rows
    // carries none.
    if (failed)
        reply.Message = table.GetLastError();
    SendStartupText(QStringLiteral("导入失败，数据回滚"));
}
