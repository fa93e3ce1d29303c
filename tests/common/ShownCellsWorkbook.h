#pragma once
// Workbooks whose cells are stored as they show, for the import's suites on every road: written
// here as .xlsx the way generators write them (formulas without a computed result, no shared
// strings), and their .xls twins in tests/fixtures, saved from these very workbooks by another
// spreadsheet program ("soffice --headless --convert-to xls"), which computed the formulas:
//   shown-cells.xls       ShownCellsSheet(): fractions of a second, the last half second of a
//                         day, serial 60, dates into date columns, a 20,000-character text
//   shown-cells-1904.xls  Shown1904Sheet() in a workbook of the 1904 date system
//   shown-formulas.xls    UncomputedFormulasSheet()
// Every sheet is named "data", with the titles CASENAME, TXT, DT, D, T, LONGTXT (those it uses),
// the columns of the table ShownTableStatement() makes.
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ImportUpload.h"
#include "data/RequestCode.h"
#include "report/SheetImport.h"
#include "tests/common/ZipFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace showncells {

inline const QStringList kColumns = {QStringLiteral("CASENAME"), QStringLiteral("TXT"), QStringLiteral("DT"),
                                     QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("LONGTXT")};
constexpr int kLongText = 20000;

inline QString ShownTableStatement(bool postgres)
{
    return postgres ? QStringLiteral("create table shown (ID serial primary key, CASENAME varchar(20), TXT varchar(40), "
                                     "DT timestamp, D date, T time, LONGTXT text)")
                    : QStringLiteral("create table shown (ID integer primary key autoincrement, CASENAME varchar(20), "
                                     "TXT varchar(40), DT datetime, D date, T time, LONGTXT text)");
}

// The serial of a date and time in the 1900 system (the days from 1899-12-30, the time as a
// fraction of a day), written to 17 digits as a generator writes it.
inline QByteArray Serial(const QDateTime &value)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(value.date());
    return QByteArray::number(double(days) + value.time().msecsSinceStartOfDay() / 86400000.0, 'g', 17);
}

inline QByteArray InlineText(const QByteArray &ref, const QByteArray &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

inline QByteArray TitleRow()
{
    QByteArray row = "<row r=\"1\">";
    for (int c = 0; c < kColumns.size(); ++c)
        row += InlineText(QByteArray(1, char('A' + c)) + "1", kColumns.at(c).toUtf8());
    return row + "</row>";
}

// One case of the sheet: its name, the value's serial and style (ZipFixture's), the typed
// column it goes to beside TXT (DT, D or T); what TXT holds with the Excel engine and with the
// database engine, and what the typed column holds, both as the program reads them back.
struct ShownCase {
    QByteArray name;
    QByteArray serial;
    int style;
    QByteArray column;
    QString excelText;
    QString dbText;
    QString typed;
};

inline QList<ShownCase> ShownCases()
{
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return Serial(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC));
    };
    const auto time = [](double seconds) { return QByteArray::number(seconds / 86400.0, 'g', 17); };
    return {
        // Milliseconds as the format shows them, the last one of a year kept in its year.
        {"ms999", at(2024, 12, 31, 23, 59, 59, 999), 5, "DT", "2024-12-31 23:59:59.999", "2024-12-31 23:59:59.999",
         "2024-12-31 23:59:59.999"},
        {"ms654", at(2024, 3, 5, 10, 20, 30, 654), 5, "DT", "2024-03-05 10:20:30.654", "2024-03-05 10:20:30.654",
         "2024-03-05 10:20:30.654"},
        // Tenths of a second of a time of day.
        {"tenth", time(86399.7), 6, "T", "23:59:59.700", "23:59:59.700", "23:59:59.7"},
        // Whole seconds: the last half second of a day shows as the next day's midnight; a time
        // of day alone keeps its last second.
        {"dayend6", at(2024, 3, 1, 23, 59, 59, 600), 7, "DT", "2024-03-02", "2024-03-02 00:00:00", "2024-03-02 00:00:00"},
        {"dayend7", at(2024, 3, 1, 23, 59, 59, 700), 7, "DT", "2024-03-02", "2024-03-02 00:00:00", "2024-03-02 00:00:00"},
        {"timeend", time(86399.7), 9, "T", "23:59:59", "23:59:59", "23:59:59"},
        // The 1900 system's 29th of February that never was is the 1st of March.
        {"serial60", "60", 8, "D", "1900-03-01", "1900-03-01 00:00:00", "1900-03-01 00:00:00"},
        {"serial61", "61", 8, "D", "1900-03-01", "1900-03-01 00:00:00", "1900-03-01 00:00:00"},
        // A date into a date column; a date and time into one is its day.
        {"date", at(2020, 1, 2, 0, 0, 0, 0), 8, "D", "2020-01-02", "2020-01-02 00:00:00", "2020-01-02 00:00:00"},
        {"stamp", at(2020, 1, 2, 10, 0, 0, 0), 2, "D", "2020-01-02 10:00:00", "2020-01-02 10:00:00",
         "2020-01-02 00:00:00"},
    };
}

// The 20,000-character text of the case "long", in LONGTXT.
inline QByteArray LongText()
{
    QByteArray text;
    for (int i = 0; text.size() < kLongText; ++i)
        text += QByteArray::number(i % 10);
    return text.left(kLongText - 3) + "end";
}

inline QByteArray ShownCellsSheet()
{
    QByteArray body = TitleRow();
    int r = 2;
    for (const ShownCase &c : ShownCases()) {
        const QByteArray n = QByteArray::number(r++);
        const QByteArray typed = QByteArray(1, char('A' + kColumns.indexOf(QString::fromLatin1(c.column)))) + n;
        const QByteArray style = QByteArray::number(c.style);
        body += "<row r=\"" + n + "\">" + InlineText("A" + n, c.name) + "<c r=\"B" + n + "\" s=\"" + style + "\"><v>"
            + c.serial + "</v></c><c r=\"" + typed + "\" s=\"" + style + "\"><v>" + c.serial + "</v></c></row>";
    }
    const QByteArray n = QByteArray::number(r);
    body += "<row r=\"" + n + "\">" + InlineText("A" + n, "long") + InlineText("F" + n, LongText()) + "</row>";
    return SheetXml(body, "A1:F" + n);
}

// The cases and what the table holds after the import: "CASENAME|TXT|DT|D|T|LONGTXT" as the
// program reads them, LONGTXT by its length and its last three characters.
inline QStringList ShownRows(bool excelEngine)
{
    QStringList rows;
    for (const ShownCase &c : ShownCases()) {
        QStringList fields{QString::fromLatin1(c.name), excelEngine ? c.excelText : c.dbText, QString(), QString(),
                           QString(), QString()};
        fields[kColumns.indexOf(QString::fromLatin1(c.column))] = c.typed;
        rows << fields.join(u'|');
    }
    rows << QStringLiteral("long|||||%1 end").arg(kLongText);
    return rows;
}

// In a workbook of the 1904 system: its day 0, and a day and a half after it.
inline QByteArray Shown1904Sheet()
{
    return SheetXml(TitleRow() + "<row r=\"2\">" + InlineText("A2", "day0") + "<c r=\"B2\" s=\"8\"><v>0</v></c>"
                        + "<c r=\"D2\" s=\"8\"><v>0</v></c></row><row r=\"3\">" + InlineText("A3", "noon1")
                        + "<c r=\"B3\" s=\"7\"><v>1.5</v></c><c r=\"C3\" s=\"7\"><v>1.5</v></c></row>",
                    "A1:D3");
}

inline QStringList Shown1904Rows(bool excelEngine)
{
    return {QStringLiteral("day0|%1||1904-01-01 00:00:00||").arg(excelEngine ? "1904-01-01" : "1904-01-01 00:00:00"),
            QStringLiteral("noon1|1904-01-02 12:00:00|1904-01-02 12:00:00|||")};
}

// Formulas as generators write them, without the result their program would have computed: a
// number, a text and an error. The .xls twin holds the results.
inline QByteArray UncomputedFormulasSheet()
{
    return SheetXml(TitleRow() + "<row r=\"2\">" + InlineText("A2", "sum") + "<c r=\"B2\"><f>SUM(2,3)</f><v></v></c></row>"
                        + "<row r=\"3\">" + InlineText("A3", "text") + "<c r=\"B3\"><f>\"a\"&amp;\"b\"</f><v></v></c></row>"
                        + "<row r=\"4\">" + InlineText("A4", "error") + "<c r=\"B4\"><f>1/0</f><v></v></c></row>",
                    "A1:B4");
}

inline QStringList ComputedFormulaRows()
{
    return {QStringLiteral("sum|5||||"), QStringLiteral("text|ab||||"), QStringLiteral("error|#DIV/0!||||")};
}

inline QString UncomputedFormulaRefusal()
{
    return QStringLiteral("工作表 data 第2行第2列是没有计算结果的公式,请在电子表格程序中打开并保存后再导入");
}

// A text with a character no XML document carries, written as the format escapes it.
inline QByteArray ControlCharacterSheet(const QByteArray &escape)
{
    return SheetXml(TitleRow() + "<row r=\"2\">" + InlineText("A2", "plain") + InlineText("B2", "ok") + "</row><row r=\"3\">"
                        + InlineText("A3", "control") + InlineText("B3", "a" + escape + "b") + "</row>",
                    "A1:B3");
}

inline ZipParts ShownWorkbook(const QByteArray &sheet, bool date1904 = false)
{
    return XlsxParts({sheet}, QByteArray(), date1904, {QStringLiteral("data")});
}

inline QString Fixture(const QString &name)
{
    return qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

// Imports the sheet "data" of the workbook into the table shown on the import's road: the
// sheet read with the engine (0 database, 1 Excel; every title paired with its column), the rows
// sent to the data service (the program's own, or lumo-server). The refusal the user reads, or
// empty when the rows were stored.
inline QString ImportShown(const QString &path, int engine)
{
    SheetImportChoice choice;
    choice.path = path;
    choice.sheet = QStringLiteral("data$");
    choice.engine = engine;
    for (const QString &column : kColumns)
        choice.pairs.append({column, column});
    const SheetImportRead read = ReadSheetForImport(choice);
    if (!read.table)
        return read.box.isEmpty() ? QStringLiteral("<no rows>") : read.box;
    CSendData request;
    request.Command = REQ_IMPORT_ROWS;
    request.TableName = QStringLiteral("shown");
    request.KeyField = QStringLiteral("ID");
    request.ImportRows = read.table;
    CGetData reply;
    if (SendImportRows(reply, request, {}, FailureBox::NotShown) != 1 || reply.Status != 1)
        return reply.Message.isEmpty() ? QStringLiteral("<not stored>") : reply.Message;
    return QString();
}

// The rows of shown in their order, "CASENAME|TXT|DT|D|T|LONGTXT" as the program reads them back,
// LONGTXT by its length and its last three characters.
inline QStringList StoredShown(const QString &connection)
{
    CDbConnection db;
    CADORecordset rs(&db);
    if (!db.Open(connection) || !rs.OpenQuery(QStringLiteral("select CASENAME, TXT, DT, D, T, LONGTXT from shown order by ID")))
        return {QStringLiteral("<failed>")};
    QStringList rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < 5; ++i)
            fields << rs.GetFieldTextAt(i, 0, 1);
        const QString longText = rs.GetFieldTextAt(5, 0, 1);
        fields << (longText.isEmpty() ? QString() : QStringLiteral("%1 %2").arg(longText.size()).arg(longText.right(3)));
        rows << fields.join(u'|');
    }
    return rows;
}

// How many rows of shown hold the day in the date column in the form the program writes a date
// to each engine ("2020-01-02 00:00:00" compares equal on both).
inline int StoredDays(const QString &connection, const QString &day)
{
    CDbConnection db;
    CADORecordset rs(&db);
    if (!db.Open(connection)
        || !rs.OpenQuery(QStringLiteral("select count(*) from shown where D = '%1 00:00:00'").arg(day)))
        return -1;
    return rs.GetFieldTextAt(0, 0, 1).toInt();
}

inline bool EmptyShown(const QString &connection)
{
    CDbConnection db;
    return db.Open(connection) && db.Execute(QStringLiteral("delete from shown"));
}

// One import of the suites: a workbook, and the rows it stores with the Excel engine and with the
// database engine, or the refusal (a part of it) that both give, storing nothing.
struct ShownImport {
    QString name;
    QString path;
    QStringList excelRows;
    QStringList dbRows;
    QString refusal;
};

// The imports, their .xlsx workbooks (and an .xls cut short) written into the folder: each
// .xlsx and its .xls twin store the same rows.
inline QList<ShownImport> ShownImports(const QString &folder)
{
    const auto written = [&](const QString &name, const ZipParts &parts) {
        const QString path = QDir(folder).filePath(name);
        return WriteZip(path, parts) ? path : QStringLiteral("<not written>");
    };
    QList<ShownImport> imports = {
        {QStringLiteral("cells .xlsx"), written(QStringLiteral("shown-cells.xlsx"), ShownWorkbook(ShownCellsSheet())),
         ShownRows(true), ShownRows(false), {}},
        {QStringLiteral("cells .xls"), Fixture(QStringLiteral("shown-cells.xls")), ShownRows(true), ShownRows(false), {}},
        {QStringLiteral("1904 .xlsx"), written(QStringLiteral("shown-cells-1904.xlsx"), ShownWorkbook(Shown1904Sheet(), true)),
         Shown1904Rows(true), Shown1904Rows(false), {}},
        {QStringLiteral("1904 .xls"), Fixture(QStringLiteral("shown-cells-1904.xls")), Shown1904Rows(true),
         Shown1904Rows(false), {}},
        {QStringLiteral("formulas .xlsx"), written(QStringLiteral("uncomputed.xlsx"), ShownWorkbook(UncomputedFormulasSheet())),
         {}, {}, UncomputedFormulaRefusal()},
        {QStringLiteral("formulas .xls"), Fixture(QStringLiteral("shown-formulas.xls")), ComputedFormulaRows(),
         ComputedFormulaRows(), {}},
    };
    for (const char *escape : {"_x0001_", "_x0000_", "_x001F_"})
        imports.append({QStringLiteral("text with %1").arg(QLatin1String(escape)),
                        written(QStringLiteral("control%1.xlsx").arg(QLatin1String(escape)),
                                ShownWorkbook(ControlCharacterSheet(escape))),
                        {},
                        {},
                        QStringLiteral("工作表 data 第3行第2列的文字含有不能导入的控制字符 U+00%1")
                            .arg(QLatin1String(escape).mid(4, 2))});
    // formulas.xls without its last 384 bytes: its workbook stream cannot be read whole.
    QFile whole(Fixture(QStringLiteral("formulas.xls")));
    QFile cut(QDir(folder).filePath(QStringLiteral("cut.xls")));
    const QByteArray bytes = whole.open(QIODevice::ReadOnly) ? whole.readAll() : QByteArray();
    const bool cutWritten = bytes.size() == 7680 && cut.open(QIODevice::WriteOnly) && cut.write(bytes.left(7296)) == 7296;
    cut.close();
    imports.append({QStringLiteral("an .xls cut short"), cutWritten ? cut.fileName() : QStringLiteral("<not written>"), {},
                    {}, QStringLiteral("不完整")});
    return imports;
}

// The import with both engines into an emptied table shown; what went otherwise than it should,
// empty when nothing did.
inline QString CheckShownImport(const ShownImport &import, const QString &connection)
{
    for (const int engine : {ENGINE_DATABASE, ENGINE_EXCEL}) {
        const QString at = QStringLiteral("%1, engine %2: ").arg(import.name).arg(engine);
        if (!EmptyShown(connection))
            return at + QStringLiteral("shown not emptied");
        const QString refusal = ImportShown(import.path, engine);
        const QStringList stored = StoredShown(connection);
        if (!import.refusal.isEmpty()) {
            if (!refusal.contains(import.refusal) || !stored.isEmpty())
                return at + QStringLiteral("refused with \"%1\", stored %2").arg(refusal, stored.join(u'/'));
            continue;
        }
        const QStringList &expected = engine == ENGINE_EXCEL ? import.excelRows : import.dbRows;
        if (!refusal.isEmpty() || stored != expected)
            return at + QStringLiteral("refused with \"%1\"; stored\n  %2\nnot\n  %3")
                            .arg(refusal, stored.join(QStringLiteral("\n  ")), expected.join(QStringLiteral("\n  ")));
    }
    return QString();
}

} // namespace showncells
