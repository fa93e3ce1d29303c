#include "data/ImportRows.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/SaveTransaction.h"
#include "foundation/StartupText.h"
#include "foundation/StatusPacer.h"
#include "platform/XmlScanner.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbValue.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>
#include <memory>

namespace {

// One ROW: its cell texts in COL order, whether it holds each column (the first element of that
// name), and the sheet row it was read from.
struct ImportRow {
    int sheetRow = 0;
    QStringList cells;
    QList<bool> held;
};

struct ImportDocument {
    QStringList columns;
    QList<ImportRow> rows;
};

// The positions of the columns by name (the first of a name).
QHash<QString, int> columnPositions(const QStringList &columns)
{
    QHash<QString, int> positions;
    for (int i = 0; i < columns.size(); ++i)
        if (!positions.contains(columns.at(i)))
            positions.insert(columns.at(i), i);
    return positions;
}

// The row number a ROW's SHEETROW attribute gives, else the row's place counting from 1.
int sheetRowOf(const QString &attribute, const ImportDocument &document)
{
    bool numbered = false;
    const int sheetRow = attribute.toInt(&numbered);
    return numbered && sheetRow > 0 ? sheetRow : int(document.rows.size()) + 1;
}

// readImportDocument with the fast reader, for the document as the import dialog writes it
// (FIELD first); false where that reader stops.
bool readImportDocumentFast(const QByteArray &utf8, ImportDocument &document)
{
    XmlScanner xml(utf8);
    if (xml.next() != XmlScanner::StartElement)
        return false;
    QList<QByteArray> names; // the columns' names as the document writes them
    while (true) {
        switch (xml.next()) {
        case XmlScanner::StartElement:
            if (xml.isElement("FIELD")) {
                if (!document.columns.isEmpty() || !document.rows.isEmpty())
                    return false;
                while (xml.next() != XmlScanner::EndElement) {
                    if (xml.token() == XmlScanner::StartElement && xml.isElement("COL"))
                        document.columns.append(xml.readElementText());
                    else if (xml.token() == XmlScanner::StartElement)
                        xml.skipElement();
                    if (xml.stopped())
                        return false;
                }
                for (const QString &column : std::as_const(document.columns))
                    names.append(column.toUtf8());
            } else if (xml.isElement("ROW")) {
                if (document.columns.isEmpty())
                    return false;
                ImportRow row;
                row.sheetRow = sheetRowOf(xml.attribute("SHEETROW"), document);
                row.cells.resize(document.columns.size());
                row.held.fill(false, document.columns.size());
                int expected = 0; // the elements come in column order: that one is looked at first
                while (xml.next() != XmlScanner::EndElement) {
                    if (xml.token() == XmlScanner::StartElement) {
                        int column = expected < names.size() && names.at(expected) == xml.name() ? expected : -1;
                        for (int i = 0; column < 0 && i < names.size(); ++i)
                            if (names.at(i) == xml.name())
                                column = i;
                        expected = column + 1;
                        const QString value = xml.readElementText();
                        if (column >= 0 && !row.held.at(column)) {
                            row.cells[column] = value;
                            row.held[column] = true;
                        }
                    }
                    if (xml.stopped())
                        return false;
                }
                document.rows.append(std::move(row));
            } else {
                xml.skipElement();
            }
            break;
        case XmlScanner::EndElement:
            return xml.next() == XmlScanner::EndDocument;
        case XmlScanner::Characters:
            break;
        default:
            return false;
        }
    }
}

// readImportDocument with QXmlStreamReader, for any document (the FIELD anywhere); false when it
// is no well-formed document.
bool readImportDocumentSlow(const QString &text, ImportDocument &document)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    // Each ROW's elements as they stand, put in column order once the columns are known.
    struct RowRead {
        QString sheetRow;
        QList<QPair<QString, QString>> elements;
    };
    QList<RowRead> rows;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("FIELD")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("COL"))
                    document.columns.append(reader.readElementText());
                else
                    reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("ROW")) {
            RowRead row{reader.attributes().value(QLatin1String("SHEETROW")).toString(), {}};
            while (reader.readNextStartElement()) {
                const QString name = reader.name().toString();
                row.elements.append({name, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
            }
            rows.append(row);
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return false;
    const QHash<QString, int> positions = columnPositions(document.columns);
    for (const RowRead &read : std::as_const(rows)) {
        ImportRow row;
        row.sheetRow = sheetRowOf(read.sheetRow, document);
        row.cells.resize(document.columns.size());
        row.held.fill(false, document.columns.size());
        for (const auto &[name, value] : read.elements) {
            const int column = positions.value(name, -1);
            if (column >= 0 && !row.held.at(column)) {
                row.cells[column] = value;
                row.held[column] = true;
            }
        }
        document.rows.append(std::move(row));
    }
    return true;
}

// Reads the columns and the rows; false when the text is no well-formed document. A ROW's
// SHEETROW attribute names its row of the sheet; without it the rows count from 1.
bool readImportDocument(const QString &text, ImportDocument &document)
{
    if (readImportDocumentFast(text.toUtf8(), document))
        return true;
    document = {};
    return readImportDocumentSlow(text, document);
}

void reportStored(int counter)
{
    SendStartupText(QStringLiteral("成功导入第%1行").arg(counter));
}

// Stores every row through one insert prepared per set of columns that the rows give values
// (an empty number leaves its column to the default), inside a savepoint of the import's
// transaction. False when a row cannot be stored so; the savepoint is then rolled back and
// nothing of this attempt stays.
bool storeAtOnce(CDbConnection &db, CADORecordset &table, const ImportDocument &document, StatusPacer &pacer)
{
    const int count = int(document.columns.size());
    QList<int> fields;
    QList<int> types;
    for (const QString &column : document.columns) {
        const int field = table.GetFieldIndex(column);
        if (field < 0)
            return false;
        fields.append(field);
        types.append(table.GetFieldTypeAt(field));
    }
    const auto connection = db.GetConnection();
    if (!connection || !connection->driver() || db.BeginTrans() == 0)
        return false;
    // The statements go after the savepoint has ended: outside a failed transaction.
    std::map<QByteArray, std::unique_ptr<adodb::DbStatement>> statements;
    bool stored = true;
    try {
        QList<QVariant> params;
        QList<int> given;
        QByteArray columnsGiven(count, '0');
        int counter = 0;
        for (const ImportRow &row : document.rows) {
            params.clear();
            given.clear();
            columnsGiven.fill('0');
            for (int c = 0; c < count && stored; ++c) {
                if (!row.held.at(c))
                    continue;
                // A date in the forms the sheet reader writes goes to the engine as the text the
                // column stores, without passing through the local time.
                if (adodb::IsDateType(types.at(c))) {
                    const QString date = adodb::DbDateTextFor(row.cells.at(c), types.at(c));
                    if (!date.isEmpty()) {
                        params.append(date);
                        given.append(fields.at(c));
                        columnsGiven[c] = '1';
                        continue;
                    }
                }
                const CADORecordset::FieldText value =
                    CADORecordset::ReadFieldText(row.cells.at(c), types.at(c), true);
                if (value.kind == CADORecordset::FieldText::Refuse)
                    stored = false;
                if (value.kind != CADORecordset::FieldText::Assign)
                    continue;
                params.append(adodb::EngineParam(adodb::AssignedFieldValue(value.value, types.at(c)), types.at(c)));
                given.append(fields.at(c));
                columnsGiven[c] = '1';
            }
            if (!stored)
                break;
            std::unique_ptr<adodb::DbStatement> &statement = statements[columnsGiven];
            if (!statement) {
                const QString sql = table.InsertStatement(given);
                if (sql.isEmpty()) {
                    stored = false;
                    break;
                }
                statement = connection->driver()->prepare(sql);
            }
            statement->run(params);
            if (pacer.Due())
                reportStored(counter);
            ++counter;
        }
    } catch (const adodb::DbError &) {
        stored = false;
    }
    if (stored)
        return db.CommitTrans();
    db.RollbackTrans();
    return false;
}

// Stores the rows one record at a time, each tried so that the reply names every refused one
// with its sheet row and the engine's or the conversion's reason.
QList<QPair<int, QString>> storeRowByRow(CADORecordset &table, const ImportDocument &document,
                                         StatusPacer &pacer, bool *failed)
{
    QList<QPair<int, QString>> refused;
    int counter = 0;
    for (const ImportRow &row : document.rows) {
        if (!table.AddNew()) {
            SendStartupText(QStringLiteral("AddNew失败"));
            *failed = true;
            break;
        }
        bool stored = true;
        for (int c = 0; c < document.columns.size() && stored; ++c)
            if (row.held.at(c))
                stored = table.SetFieldText(row.cells.at(c).trimmed(), document.columns.at(c));
        if (!stored || !table.Update()) {
            refused.append({row.sheetRow, table.GetLastError()});
            table.CancelUpdate();
            SendStartupText(QStringLiteral("导入第%1行失败").arg(counter));
        } else if (pacer.Due()) {
            reportStored(counter);
        }
        ++counter;
    }
    return refused;
}

// The reply's message of refused rows: how many, then each with its row of the sheet and the
// engine's or the conversion's reason.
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
    // All rows or none: a row that cannot be stored, and a refused commit, roll the whole import
    // back.
    SaveTransaction transaction(service.Connection());
    if (!transaction.Begin(reply))
        return;
    StatusPacer pacer;
    bool failed = document.rows.isEmpty();
    QList<QPair<int, QString>> refused;
    // The rows go in at once; only when one of them cannot is every row tried on its own, so
    // that the reply names each refused one. A refusal stores nothing.
    if (!failed && !storeAtOnce(service.Connection(), table, document, pacer))
        refused = storeRowByRow(table, document, pacer, &failed);
    failed = failed || !refused.isEmpty();
    reply.Status = failed ? 0 : 1;
    if (transaction.Finish(reply)) {
        reportStored(int(document.rows.size()));
        return;
    }
    // The refused rows, or the error of the refused commit; an import without rows carries none.
    if (!refused.isEmpty())
        reply.Message = refusedRowsText(refused);
    else if (failed)
        reply.Message = table.GetLastError();
    SendStartupText(QStringLiteral("导入失败，数据回滚"));
}
