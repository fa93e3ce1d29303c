/*
 * Holds a workbook as a list of sheets, whose cells either come from a reader on first selection
 * or are texts set by the caller. AddWorkbook comes first, and the cell calls then act on the
 * sheet at m_current. SaveAs and StreamTo both put sheets out through writeSheet. Between StreamTo
 * and EndStream, SetCellText bypasses memory and writes to the open file.
 */
#include "report/CExcelApp.h"

#include "foundation/ProcessFacts.h"
#include "platform/office/XlsxWriter.h"
#include "report/ExcelText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

CExcelApp::CExcelApp(std::function<bool(const QString &)> openFile) : m_openFile(std::move(openFile)) {}

CExcelApp::~CExcelApp()
{
    // Quit clears both the flag and the sheets, so a workbook closed that way is not written here.
    if (!m_visible || m_sheets.empty())
        return;
    const QString path = NextTemporaryPath(m_sheets.back().name);
    if (!SaveAs(path))
        return;
    if (m_openFile)
        m_openFile(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString CExcelApp::NextTemporaryPath(const QString &stem)
{
    QDir folder(g_process.ProgramDir + QStringLiteral("/Temporary"));
    folder.mkpath(QStringLiteral("."));
    // Takes the first unused number: with Sheet1-1.xlsx and Sheet1-2.xlsx present the result is
    // Sheet1-3.xlsx. The name is not reserved, as no file is created here.
    for (int n = 1;; ++n) {
        const QString path = folder.filePath(QStringLiteral("%1-%2.xlsx").arg(stem).arg(n));
        if (!QFile::exists(path))
            return path;
    }
}

int CExcelApp::AddWorkbook(const QString &templatePath)
{
    m_sheets.clear();
    m_reader.reset();
    // Reset before the file is opened, so that after a failed open current() gives null and the
    // cell calls find no sheet.
    m_current = m_active = -1;
    if (templatePath.isEmpty()) {
        Sheet blank;
        blank.name = QStringLiteral("Sheet1");
        blank.written = true;
        m_sheets.push_back(std::move(blank));
    } else {
        m_reader = OpenWorkbookFile(templatePath, &m_error);
        if (!m_reader)
            return 0;
        // Only the names are taken now; SelectSheetByIndex reads a sheet's cells when it is first
        // selected.
        for (const QString &name : m_reader->sheetNames())
        {
            Sheet sheet;
            sheet.name = name;
            sheet.loaded = false;
            m_sheets.push_back(std::move(sheet));
        }
    }
    // The first sheet of a template is current but not yet loaded, so current() stays null until
    // one of the select calls has read it. A blank workbook can be used at once.
    m_current = m_active = 0;
    return 1;
}

QString CExcelApp::GetSheetName(int n) const
{
    return n >= 1 && n <= int(m_sheets.size()) ? m_sheets.at(n - 1).name : QString();
}

bool CExcelApp::SelectSheetByName(const QString &name)
{
    for (int i = 0; i < int(m_sheets.size()); ++i)
        if (m_sheets.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return SelectSheetByIndex(i + 1);
    m_error = QStringLiteral("工作簿中没有工作表: %1").arg(name);
    return false;
}

bool CExcelApp::SelectSheetByIndex(int n)
{
    if (n < 1 || n > int(m_sheets.size())) {
        m_error = QStringLiteral("工作簿中没有第%1个工作表").arg(n);
        return false;
    }
    m_current = n - 1;
    Sheet &sheet = m_sheets[m_current];
    if (!sheet.loaded && m_reader) {
        // After a failed read the sheet stays current but unloaded: the cell calls get null from
        // current(), and selecting it again retries the read.
        if (!m_reader->readSheet(m_current, &sheet.cells)) {
            m_error = m_reader->errorText();
            return false;
        }
        sheet.loaded = true;
    }
    return true;
}

CExcelApp::Sheet *CExcelApp::current()
{
    // The pointer leads into m_sheets, so it must not be kept across a call that adds or clears
    // sheets.
    return m_current >= 0 && m_current < int(m_sheets.size()) && m_sheets[m_current].loaded ? &m_sheets[m_current]
                                                                                            : nullptr;
}

int CExcelApp::SetCellText(int row, int column, const QString &text)
{
    Sheet *sheet = current();
    if (!sheet || row < 1 || column < 1 || row > office::kMaxSheetRows || column > office::kMaxSheetColumns)
        return 0;
    if (m_stream) {
        // Rows already passed cannot be revisited, but the same row may go on: after row 5,
        // another cell of row 5 is accepted and row 4 is refused. Streamed texts are not kept in
        // the sheet, so GetCellText does not return them.
        if (row < m_streamRow) {
            m_error = QStringLiteral("写入数据失败! 第%1行已经写出").arg(row);
            return 0;
        }
        m_streamRow = row;
        if (!m_stream->writeText(row - 1, column - 1, text)) {
            m_error = m_stream->errorText();
            return 0;
        }
        return 1;
    }
    if (sheet->written) {
        // Rows and columns grow only as far as needed: a first text at row 3, column 2 makes three
        // rows, the first two empty and the third with two entries. The skipped entry stays a null
        // string, which writeSheet passes over.
        if (int(sheet->texts.size()) < row)
            sheet->texts.resize(row);
        std::vector<QString> &line = sheet->texts[row - 1];
        if (int(line.size()) < column)
            line.resize(column);
        line[column - 1] = text;
        sheet->columns = std::max(sheet->columns, column);
        return 1;
    }
    sheet->cells.setText(row - 1, column - 1, text);
    return 1;
}

const office::SheetCell *CExcelApp::GetCell(int row, int column)
{
    Sheet *sheet = current();
    return sheet && !sheet->written ? sheet->cells.cell(row - 1, column - 1) : nullptr;
}

const office::SheetData *CExcelApp::ReadCells()
{
    Sheet *sheet = current();
    if (!sheet || sheet->written)
        return nullptr;
    // Has to run before the pointer is handed out, while no other thread is using the cells.
    sheet->cells.prepareLookups();
    return &sheet->cells;
}

QString CExcelApp::GetCellText(int row, int column)
{
    Sheet *sheet = current();
    // Rows differ in length, so the column is checked against its own row, not against the widest
    // one in columns.
    if (sheet && sheet->written)
        return row >= 1 && row <= int(sheet->texts.size()) && column >= 1
                && column <= int(sheet->texts[row - 1].size())
            ? sheet->texts[row - 1][column - 1]
            : QString();
    return ExcelCellText(GetCell(row, column));
}

int CExcelApp::GetUsedRowCount()
{
    Sheet *sheet = current();
    return !sheet ? 0 : sheet->written ? int(sheet->texts.size()) : sheet->cells.rowCount;
}

int CExcelApp::GetUsedColumnCount()
{
    Sheet *sheet = current();
    return !sheet ? 0 : sheet->written ? sheet->columns : sheet->cells.columnCount;
}

int CExcelApp::CopySheetAfter(int n)
{
    Sheet *sheet = current();
    if (!sheet || n < 1 || n > int(m_sheets.size()))
        return 0;
    // Copied before the insert, which may move the vector's elements and leave the sheet pointer
    // dangling.
    Sheet copy = *sheet;
    copy.name = sheet->name + QStringLiteral(" (2)");
    m_sheets.insert(m_sheets.begin() + n, std::move(copy));
    // n counts from 1, so it is also the 0-based index of the copy: after sheet 1 the copy sits at
    // index 1. m_current is left alone until UseActiveSheet is called.
    m_active = n;
    return 1;
}

bool CExcelApp::SetSheetName(const QString &name)
{
    Sheet *sheet = current();
    if (!sheet)
        return false;
    // An accepted name leaves the error text empty, clearing any earlier reason.
    m_error = office::SheetNameProblem(name);
    if (!m_error.isEmpty())
        return false;
    sheet->name = name;
    return true;
}

bool CExcelApp::writeSheet(office::XlsxWriter &writer, int index)
{
    // Selecting loads a sheet not read so far, but also moves m_current, which is why the callers
    // remember the selection and put it back.
    if (!SelectSheetByIndex(index + 1))
        return false;
    const Sheet &sheet = m_sheets.at(index);
    if (!writer.addSheet(sheet.name)) {
        m_error = writer.errorText();
        return false;
    }
    bool ok = true;
    if (sheet.written) {
        for (int r = 0; ok && r < int(sheet.texts.size()); ++r)
            for (int c = 0; ok && c < int(sheet.texts[r].size()); ++c)
                if (!sheet.texts[r][c].isNull())
                    ok = writer.writeText(r, c, sheet.texts[r][c]);
    } else {
        for (int r = 0; ok && r < sheet.cells.rowCount; ++r)
            for (int c = 0; ok && c < sheet.cells.columnCount; ++c)
                if (const office::SheetCell *cell = sheet.cells.cell(r, c))
                    ok = writer.writeText(r, c, ExcelCellText(cell));
    }
    if (!ok)
        m_error = writer.errorText();
    return ok;
}

bool CExcelApp::SaveAs(const QString &path)
{
    const int selected = m_current;
    office::XlsxWriter writer(path);
    for (int i = 0; i < int(m_sheets.size()); ++i)
        if (!writeSheet(writer, i))
            return false;
    m_current = selected;
    // The save counts as done only when close succeeds, so its error is reported like one from a
    // sheet.
    if (!writer.close()) {
        m_error = writer.errorText();
        return false;
    }
    return true;
}

bool CExcelApp::StreamTo(const QString &path)
{
    const int selected = m_current;
    if (selected < 0)
        return false;
    m_stream = std::make_unique<office::XlsxWriter>(path);
    // The current sheet must be the last one added, because writeText names no sheet. Those behind
    // it wait for EndStream.
    for (int i = 0; i <= selected; ++i)
        if (!writeSheet(*m_stream, i)) {
            m_stream.reset();
            return false;
        }
    m_current = selected;
    // Streaming resumes at the last row already written: with three rows in the sheet, row 3 or
    // later is accepted and row 2 refused.
    m_streamRow = GetUsedRowCount();
    return true;
}

bool CExcelApp::EndStream()
{
    if (!m_stream)
        return false;
    // Sheets after the streamed one follow it.
    const int streamed = m_current;
    bool ok = true;
    // Counts on from m_current, so the selection must not change while streaming. With the first
    // of three sheets streamed, the second and third are written here.
    for (int i = streamed + 1; ok && i < int(m_sheets.size()); ++i)
        ok = writeSheet(*m_stream, i);
    if (ok && !m_stream->close()) {
        m_error = m_stream->errorText();
        ok = false;
    }
    // Dropped on failure too, so later SetCellText calls go to memory again.
    m_stream.reset();
    return ok;
}

void CExcelApp::Quit()
{
    m_visible = false;
    m_sheets.clear();
    m_reader.reset();
    m_current = m_active = -1;
}
