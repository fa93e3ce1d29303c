#pragma once
// Reading a sheet for the grid import into the rows of REQ_IMPORT_ROWS, with either
// engine: no widgets, so that a worker thread of the import dialog (and the benchmark) runs it.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ImportTable;

// The engine choice of the import and export: 0 database engine, 1 Excel engine.
enum ExchangeEngine : int { ENGINE_DATABASE = 0, ENGINE_EXCEL = 1 };

// The field names the database engine gives the sheet "<name>$": the titles of its first row (an
// empty title "F<n>"), or F1, F2, ... without titles.
bool ReadProviderFields(const QString &path, const QString &sheet, bool titled, QStringList *fields, QString *error);

// What the import reads: the workbook, the sheet as the dialog lists it, whether its first row
// holds titles, the engine, and the pairs (grid field, sheet column) the user chose: a title or
// column letters with the Excel engine, a field name of the provider with the database engine.
struct SheetImportChoice {
    QString path;
    QString sheet;
    bool titled = true;
    int engine = ENGINE_DATABASE;
    QList<QPair<QString, QString>> pairs;
};

// The rows read (fields: how many columns they have), or what stops the import: a box to show, a
// status text.
struct SheetImportRead {
    std::shared_ptr<const ImportTable> table;
    int fields = 0;
    int rows = 0;
    QString box;
    QString status;
};

// Reads the paired columns of the sheet's rows, each row with its row number in the sheet (so that
// a refusal names the row as the sheet counts it). progress(read, total) is called before each row with the rows read so far.
SheetImportRead ReadSheetForImport(const SheetImportChoice &choice,
                                   const std::function<void(int read, int total)> &progress = {});
