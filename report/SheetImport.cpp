#include "report/SheetImport.h"

#include "data/ImportTable.h"
#include "foundation/StartupText.h"
#include "report/CExcelApp.h"
#include "report/ExcelText.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <vector>

namespace {

// Rows per part below which a sheet is read on the calling thread alone.
constexpr int kRowsPerPart = 10000;

// A cell whose text the import cannot carry: its sheet row, the field's place and the text.
struct UncarriedCell {
    int row = -1;
    int field = -1;
    QByteArray text;
};

// The refusal of the rows for the cell (columns: the sheet column, 1-based, of each field).
QString uncarriedCellText(const QString &sheet, const UncarriedCell &cell, const QList<int> &columns)
{
    return QStringLiteral("工作表 %1 第%2行第%3列的文字含有不能导入的控制字符 %4,请在电子表格程序中删去后再导入")
        .arg(sheet)
        .arg(cell.row)
        .arg(columns.value(cell.field))
        .arg(UncarriableCharacter(cell.text));
}

// The rows of the paired columns (the grid field of each, its column in the sheet's rows) over
// the sheet's rows sheetRows (numbered as the sheet numbers them); appendCell(text, row, i, hint)
// appends the text of the cell of sheet row `row`, hint being the lookup hint of the thread
// reading. A large sheet is read in parts side by side (each on a thread of its own, joined here;
// the first on the calling thread, which reports the progress) where appendCell may be called so.
// Null, with *uncarried the first such cell, when a cell's text holds a character the import
// cannot carry.
template <typename AppendCell>
std::shared_ptr<const ImportTable> importTable(const QStringList &fields, const std::vector<int> &sheetRows,
                                               bool sideBySide, AppendCell appendCell,
                                               const std::function<void(int, int)> &progress,
                                               UncarriedCell *uncarried)
{
    const int rows = int(sheetRows.size());
    const int threads = std::min(4, std::max(1, QThread::idealThreadCount()));
    const int parts = sideBySide ? std::clamp(rows / kRowsPerPart, 1, threads) : 1;
    std::vector<ImportTable> tables(std::size_t(parts), ImportTable{fields});
    std::vector<UncarriedCell> partsUncarried;
    partsUncarried.resize(std::size_t(parts));
    const auto readPart = [&](int part, bool report) {
        const int from = int(qint64(rows) * part / parts), to = int(qint64(rows) * (part + 1) / parts);
        ImportTable &table = tables[std::size_t(part)];
        table.reserve(to - from, qsizetype(to - from) * fields.size() * 12);
        std::size_t hint = 0;
        for (int r = from; r < to; ++r) {
            // The parts go at about one pace: the first part's rows stand for all.
            if (report && progress)
                progress(std::min(rows - 1, (r - from) * parts), rows);
            const int row = sheetRows[std::size_t(r)];
            table.startRow(row);
            for (int i = 0; i < fields.size(); ++i) {
                appendCell(table.cellText(), row, i, hint);
                if (!table.endCell()) {
                    const QByteArrayView text = table.cell(table.rowCount() - 1, i);
                    partsUncarried[std::size_t(part)] = {row, i, text.toByteArray()};
                    return;
                }
            }
        }
    };
    {
        // The futures wait for their threads when they go, also when the first part throws.
        std::vector<std::future<void>> others;
        for (int part = 1; part < parts; ++part)
            others.push_back(std::async(std::launch::async, readPart, part, false));
        readPart(0, true);
        for (std::future<void> &other : others)
            other.get();
    }
    for (const UncarriedCell &cell : partsUncarried)
        if (cell.row >= 0) {
            *uncarried = cell;
            return nullptr;
        }
    auto table = std::make_shared<ImportTable>(std::move(tables.front()));
    for (int part = 1; part < parts; ++part)
        table->append(std::move(tables[std::size_t(part)]));
    return table;
}

// The sheet's rows from row `first` on (1-based, as the sheet numbers them) that hold a value: a
// row without one is no record, wherever it stands.
std::vector<int> rowsHoldingValues(CExcelApp &app, int first)
{
    std::vector<int> rows;
    if (const office::SheetData *cells = app.ReadCells()) {
        rows = cells->rowsHoldingValues(first - 1);
        for (int &row : rows)
            ++row;
    } else {
        for (int row = first; row <= app.GetUsedRowCount(); ++row)
            rows.push_back(row);
    }
    return rows;
}

// The provider's field names of the sheet's columns: the titles of the first row (an empty one
// "F<n>"), or F1, F2, ... without titles.
QStringList providerFieldNames(CExcelApp &app, int columns, bool titled)
{
    QStringList fields;
    for (int c = 1; c <= columns; ++c) {
        const QString title = titled ? app.GetCellText(1, c).trimmed() : QString();
        fields.append(title.isEmpty() ? QStringLiteral("F%1").arg(c) : title);
    }
    return fields;
}

SheetImportRead readWithExcel(const SheetImportChoice &choice, const std::function<void(int, int)> &progress)
{
    SheetImportRead read;
    SendStartupText(QStringLiteral("正在启动Excel服务..."));
    CExcelApp app;
    QString sheet = choice.sheet;
    sheet.replace(u'$', u' ');
    if (!app.AddWorkbook(choice.path) || !app.SelectSheetByName(sheet.trimmed())) {
        // A damaged or hostile file: nothing is sent.
        read.status = read.box = app.ErrorText();
        return read;
    }
    const int columns = app.GetUsedColumnCount();
    const int first = choice.titled ? 2 : 1;
    const std::vector<int> rows = rowsHoldingValues(app, first);
    if (rows.empty()) {
        read.box = QStringLiteral("当前Sheet没有数据行，无须导入");
        return read;
    }
    SendStartupText(QStringLiteral("正在读取字段列表..."));
    QStringList fields;
    QList<int> sheetColumns;
    if (choice.titled) {
        // A chosen title pairs with every column that carries it.
        for (const auto &pair : choice.pairs)
            for (int c = 1; c <= columns; ++c)
                if (!pair.second.isEmpty() && app.GetCellText(1, c).trimmed() == pair.second) {
                    fields.append(pair.first);
                    sheetColumns.append(c);
                }
    } else {
        for (const auto &pair : choice.pairs) {
            const int c = ColumnNumberOfLetters(pair.second).toInt();
            if (c > 0) {
                fields.append(pair.first);
                sheetColumns.append(c);
            }
        }
    }
    read.fields = int(fields.size());
    read.rows = int(rows.size());
    UncarriedCell uncarried;
    read.table = importTable(
        fields, rows, false,
        [&](QByteArray &text, int row, int i, std::size_t &) {
            text += ExcelCellText(app.GetCell(row, sheetColumns.at(i))).toUtf8();
        },
        progress, &uncarried);
    if (!read.table)
        read.status = read.box = uncarriedCellText(sheet.trimmed(), uncarried, sheetColumns);
    return read;
}

SheetImportRead readWithDatabase(const SheetImportChoice &choice, const std::function<void(int, int)> &progress)
{
    SheetImportRead read;
    // The provider's table, read cell by cell into the rows: fields named by the title row
    // (ReadProviderFields), values as DbCellText gives them.
    QString name = choice.sheet;
    if (name.endsWith(u'$'))
        name.chop(1);
    CExcelApp app;
    if (!app.AddWorkbook(choice.path) || !app.SelectSheetByName(name)) {
        read.status = read.box = app.ErrorText();
        return read;
    }
    const int columns = app.GetUsedColumnCount();
    const std::vector<int> rows = rowsHoldingValues(app, choice.titled ? 2 : 1);
    if (rows.empty()) {
        read.box = QStringLiteral("当前Sheet表没有数据行，无须导入");
        return read;
    }
    const QStringList providerFields = providerFieldNames(app, columns, choice.titled);
    SendStartupText(QStringLiteral("正在读取字段列表..."));
    QStringList fields;
    QList<int> sheetColumns;
    for (const auto &pair : choice.pairs) {
        const int i = int(providerFields.indexOf(pair.second));
        if (i >= 0) {
            fields.append(pair.first);
            sheetColumns.append(i + 1);
        }
    }
    if (fields.isEmpty()) {
        read.box = QStringLiteral("请选择EXCEL列名与数据库字段的对应关系");
        return read;
    }
    read.fields = int(fields.size());
    read.rows = int(rows.size());
    const office::SheetData *cells = app.ReadCells();
    UncarriedCell uncarried;
    read.table = importTable(
        fields, rows, cells != nullptr,
        [&](QByteArray &text, int row, int i, std::size_t &hint) {
            AppendDbCellText(text, cells ? cells->cellAt(row - 1, sheetColumns.at(i) - 1, &hint)
                                         : app.GetCell(row, sheetColumns.at(i)));
        },
        progress, &uncarried);
    if (!read.table)
        read.status = read.box = uncarriedCellText(name, uncarried, sheetColumns);
    return read;
}

} // namespace

bool ReadProviderFields(const QString &path, const QString &sheet, bool titled, QStringList *fields, QString *error)
{
    QString name = sheet;
    if (name.endsWith(u'$'))
        name.chop(1);
    CExcelApp app;
    if (!app.AddWorkbook(path) || !app.SelectSheetByName(name)) {
        *error = app.ErrorText();
        return false;
    }
    *fields = providerFieldNames(app, app.GetUsedColumnCount(), titled);
    return true;
}

SheetImportRead ReadSheetForImport(const SheetImportChoice &choice, const std::function<void(int, int)> &progress)
{
    return choice.engine == ENGINE_EXCEL ? readWithExcel(choice, progress) : readWithDatabase(choice, progress);
}
