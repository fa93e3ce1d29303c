#include "report/SheetImport.h"

#include "data/XmlEscape.h"
#include "foundation/StartupText.h"
#include "report/CExcelApp.h"
#include "report/ExcelText.h"

namespace {

// The import document of the paired columns (the grid field of each, its column in the sheet's
// rows) over rows whose first is the sheet's row firstRow. Written by hand, escaped as the XML
// writer escapes: it is the largest document the program builds.
template <typename CellText>
QString importDocument(const QStringList &fields, int rows, int firstRow, CellText cellText,
                       const std::function<void(int, int)> &progress)
{
    QString document;
    document.reserve(qsizetype(rows) * fields.size() * 24 + 64);
    document += QLatin1String("<Contents><FIELD>");
    for (const QString &field : fields) {
        document += QLatin1String("<COL>");
        AppendXmlEscaped(document, field, XmlEscaping::Characters);
        document += QLatin1String("</COL>");
    }
    document += QLatin1String("</FIELD>");
    for (int r = 0; r < rows; ++r) {
        if (progress)
            progress(r, rows);
        document += QLatin1String("<ROW SHEETROW=\"");
        document += QString::number(firstRow + r);
        document += QLatin1String("\">");
        for (int i = 0; i < fields.size(); ++i) {
            document += u'<';
            document += fields.at(i);
            document += u'>';
            AppendXmlEscaped(document, cellText(r, i), XmlEscaping::Characters);
            document += QLatin1String("</");
            document += fields.at(i);
            document += u'>';
        }
        document += QLatin1String("</ROW>");
    }
    document += QLatin1String("</Contents>");
    return document;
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
    const int columns = app.GetUsedColumnCount(), rows = app.GetUsedRowCount();
    if (rows < 1 || (rows < 2 && choice.titled)) {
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
    const int first = choice.titled ? 2 : 1;
    read.fields = int(fields.size());
    read.rows = rows - first + 1;
    read.document = importDocument(
        fields, read.rows, first,
        [&](int r, int i) { return ExcelCellText(app.GetCell(first + r, sheetColumns.at(i))); }, progress);
    return read;
}

SheetImportRead readWithDatabase(const SheetImportChoice &choice, const std::function<void(int, int)> &progress)
{
    SheetImportRead read;
    // The provider's table, read cell by cell into the document: fields named by the title row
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
    const int first = choice.titled ? 2 : 1;
    const int rows = app.GetUsedRowCount() - first + 1;
    if (rows < 1) {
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
    read.rows = rows;
    read.document = importDocument(
        fields, rows, first, [&](int r, int i) { return DbCellText(app.GetCell(first + r, sheetColumns.at(i))); },
        progress);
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
