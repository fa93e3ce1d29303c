#include "data/ImportRows.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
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


// Writes the cell into the new record as the sheet holds it (an empty cell leaves the field to
// its default, NULL when it has none); false with the recordset's reason when the column cannot
// take it.
bool assignCell(CADORecordset &table, const QString &column, const QString &cell)
{
    return table.SetFieldText(cell.trimmed(), column);
}

// The reply's message of refused rows: how many, then each with its number (the first row of the
// document is 1) and the engine's or the conversion's reason.
QString refusedRowsText(const QList<QPair<int, QString>> &refused)
{
    QString text = QStringLiteral("共有%1行不能导入,没有导入任何数据").arg(refused.size());
    for (const auto &[row, reason] : refused)
        text += QStringLiteral("\n第%1行: %2").arg(row).arg(reason);
    return text;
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
    // Every row is tried, so that the reply names each refused one; a refusal stores nothing.
    QList<QPair<int, QString>> refused;
    bool failed = document.rows.isEmpty();
    for (const QHash<QString, QString> &row : document.rows) {
        if (!table.AddNew()) {
            SendStartupText(QStringLiteral("AddNew失败"));
            failed = true;
            break;
        }
        bool stored = true;
        for (const QString &column : document.columns)
            if (row.contains(column) && !assignCell(table, column, row.value(column))) {
                stored = false;
                break;
            }
        if (!stored || !table.Update()) {
            refused.append({counter + 1, table.GetLastError()});
            table.CancelUpdate();
            SendStartupText(QStringLiteral("导入第%1行失败").arg(counter));
        } else {
            SendStartupText(QStringLiteral("成功导入第%1行").arg(counter));
        }
        ++counter;
    }
    failed = failed || !refused.isEmpty();
    reply.Status = failed ? 0 : 1;
    if (transaction.Finish(reply)) {
        SendStartupText(QStringLiteral("成功导入第%1行").arg(counter));
        return;
    }
    // The refused rows, or the error of the refused commit; an import without rows carries none.
    if (!refused.isEmpty())
        reply.Message = refusedRowsText(refused);
    else if (failed)
        reply.Message = table.GetLastError();
    SendStartupText(QStringLiteral("导入失败，数据回滚"));
}
