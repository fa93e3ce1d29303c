/*
 * Exports a grid's rows to an .xlsx workbook from a modal dialog. OnOK checks the input, clears
 * what the last export left, then gathers the rows either from the grid's selection or by sending
 * the grid's query to the data service, page by page where the statement is paged. Both ways hand
 * a DATA document to WritePage, which opens the workbook on the first one and then adds rows to
 * it, and FinishOutput must follow to end or drop the file. The steps share m_pApp, the open
 * workbook, and m_failed, which once set keeps the result from being finished.
 */
#include "report/COutExcel.h"

#include "controls/COwnerButton.h"
#include "data/ColumnDateText.h"
#include "data/PageWindow.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/BuiltIns.h"
#include "foundation/NumberText.h"
#include "foundation/ProcessFacts.h"
#include "foundation/StartupText.h"
#include "grid/CGridCellObject.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "platform/office/XlsxWriter.h"
#include "report/CExcelApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QDomDocument>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QXmlStreamWriter>

#include <limits>

namespace {

// Qt keeps override cursors on a stack, so each set needs its restore; the destructor gives it on
// whichever path the scope is left.
struct ExportWaitCursor {
    ExportWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ExportWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Finds the column's date format and decimals in the grid's header row, by the column name as cell
// text. The result is kept, so a column searches the grid once per export however many rows it
// has.
void ExportColumn::LookUp(const CGridCtrl *grid)
{
    if (lookedUp)
        return;
    // Set before the search, so a column missing from the grid is not searched for again on each
    // row; it keeps the default decimals and no format from the header.
    lookedUp = true;
    decimals = 0;
    if (grid) {
        const GridCellPos cell = grid->FindCellByText(0, name);
        if (cell.col >= 0) {
            if (const CGridCellObject *header = grid->GetCell(0, cell.col)) {
                formatName = header->dateFormat;
                decimals = header->columnPrecision;
            }
        }
    }
    // A precision of zero or less counts as not set: with columnPrecision 0 and SoftPrecision 2
    // the column gets 2 decimals, while columnPrecision 4 stays 4.
    if (decimals <= 0)
        decimals = g_process.SoftPrecision;
}

// Relies on LookUp having run before, since decimals and formatName come from there. A type
// outside the listed cases, including 0 for a column without a TYPE, passes its text through
// unchanged.
QString ExportColumn::FormatValue(const QString &text) const
{
    switch (type) {
    case 4:
    case 5:
    case 6:
    case 131:
        // Exactly in every digit; a NULL number stays an empty cell.
        return FormatDecimalText(text, decimals);
    case 7:
    case 133:
    case 134:
    case 135:
        return FormatDateByColumn(text, type, formatName);
    default:
        return text;
    }
}

COutExcel::COutExcel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("307"));
    setWindowTitle(QStringLiteral("导出EXCE文件"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("工作表名称"), this), 0, 0);
    m_pSheetName = new QLineEdit(QStringLiteral("新工作表"), this);
    m_pSheetName->setObjectName(QStringLiteral("1010"));
    layout->addWidget(m_pSheetName, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("导出引擎"), this), 1, 0);
    m_pEngine = new QComboBox(this);
    m_pEngine->setObjectName(QStringLiteral("1002"));
    m_pEngine->addItems({QStringLiteral("数据库引擎"), QStringLiteral("Excel引擎")});
    m_pEngine->setCurrentIndex(1);
    layout->addWidget(m_pEngine, 1, 1, 1, 2);
    auto *help = new QLabel(QStringLiteral("1.数据库引擎会直接把导出数据保存成文件，Excel引擎会把数据导出到Excel程序中\n"
                                           "2.数据库引擎导出比较快速，适合导出大量数据。Excel引擎导出稍慢，但会立即显示在Excel软件中供你操作。"),
                            this);
    help->setWordWrap(true);
    layout->addWidget(help, 2, 0, 1, 3);
    auto *ok = new COwnerButton(this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setText(QStringLiteral("确定"));
    auto *cancel = new COwnerButton(this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setText(QStringLiteral("取消"));
    layout->addWidget(ok, 3, 1);
    layout->addWidget(cancel, 3, 2);
    resize(380, 200);
    // Qt emits activated for a choice by the user only, so code that sets the index, as the
    // constructor does above, must keep Engine in step itself.
    connect(m_pEngine, &QComboBox::activated, this,
            [this](int index) { Engine = index == 0 ? ENGINE_DATABASE : ENGINE_EXCEL; });
    connect(ok, &QPushButton::clicked, this, &COutExcel::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

COutExcel::~COutExcel() = default;

int COutExcel::DoModal()
{
    return platform::prompt().execDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void COutExcel::OnOK()
{
    const QString sheet = m_pSheetName->text();
    if (sheet.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("请输入一个工作表名称"), QString(), platform::MB_OK);
        return;
    }
    // A name a sheet cannot have is refused before anything is read or written.
    const QString problem = office::SheetNameProblem(sheet);
    if (!problem.isEmpty()) {
        platform::prompt().messageBox(this, problem, QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    if (!m_pGrid) {
        platform::prompt().messageBox(this, QStringLiteral("没有选定表格"), QString(), platform::MB_OK);
        return;
    }
    {
        // The inner block ends before accept(), so the normal cursor is back by the time the
        // dialog closes.
        ExportWaitCursor wait;
        SendStartupText(QStringLiteral("正在导出数据..."));
        // The state of an earlier export is cleared here so the same dialog can run again; a
        // workbook left in m_pApp would make WritePage skip OpenOutput and its column list.
        m_failed = false;
        m_pApp.reset();
        m_columns.clear();
        m_dbPath.clear();
        m_writtenPath.clear();
        m_dbRow = 0;
        if (ExportSelectedOnly == 1)
            ExportSelectedRows();
        else
            ExportAllPages();
        const bool written = FinishOutput();
        // A failed page or write is reported instead of the end.
        SendStartupText(m_failed || !written ? QStringLiteral("导出失败") : QStringLiteral("导出结束"));
    }
    // Accepted is also the result after a failed export; the outcome is told by the status text
    // and the boxes, not by DoModal's return value.
    accept();
}

void COutExcel::ExportAllPages()
{
    CSendData request;
    const CSendData *lastPage = m_pGrid->LastPageRequest();
    const bool fromPage = lastPage && !lastPage->Sql.isEmpty();
    if (fromPage) {
        // The statement of the grid's last page as designed, its window values beside it, with
        // its filter, key conditions and order: the engine binds the values as typed.
        request = *lastPage;
        request.CountSql.clear();
        request.Totals.clear();
        request.Text12.clear();
    } else {
        // A grid that asked for no page yet: its filled statement.
        request.Sql = m_pGrid->WorkingSQL;
        request.SortOrder = m_pGrid->SortText;
    }
    // With no statement nothing is opened, and FinishOutput then returns false for the missing
    // workbook, which OnOK reports as a failure.
    if (request.Sql.isEmpty())
        return;
    request.Command = REQ_QUERY;
    request.PageSize = 0;
    request.PageIndex = 1;
    request.BinaryAsBuffers = 0;
    // Only a statement taken from the grid's text needs its filter and keys added, as the last
    // page's request already carries them. The filter goes either into the Filter() macro or into
    // the request's Filter field, not both.
    if (!fromPage && (m_pGrid->GridType == 0 || m_pGrid->GridType == 1)) {
        const QString sql = request.Sql;
        if (sql.contains(QStringLiteral("Filter()")))
            request.Sql = ExpandFilterMacros(request.Sql, m_pGrid->FilterText);
        else
            request.Filter = m_pGrid->FilterText;
        if (m_pGrid->GridType == 1 && !m_pGrid->SQLText.contains(u'?'))
            request.KeyConditions = m_pGrid->KeyConditionText;
    }
    if (request.Sql.indexOf(QStringLiteral("PageIndex()")) > 0) {
        const int size = m_pGrid->PageRecordCount;
        request.PageSize = size;
        // Pages count from 1, and each reply is written before the next is requested, so one page
        // at a time is held as XML.
        for (qint64 page = 1; page <= m_pGrid->TotalPages; ++page) {
            request.PageIndex = int(page);
            CGetData reply;
            if (SendRequest(reply, request) && reply.Status == 1) {
                const qint64 firstRow = PageOffsetOf(int(page), size) + 1;
                if (firstRow > std::numeric_limits<int>::max() || !WritePage(reply.DataXml, int(firstRow)))
                    return;
            } else {
                m_failed = true;
                SendStartupText(QStringLiteral("请求Excel数据失败"));
            }
        }
        return;
    }
    CGetData reply;
    if (SendRequest(reply, request) && reply.Status == 1) {
        WritePage(reply.DataXml, 1);
    } else {
        m_failed = true;
        SendStartupText(QStringLiteral("请求Excel数据失败"));
    }
}

// Turns the selected rows into a document of the same shape as a service reply, so WritePage
// serves both. Only the row span of the selection counts: all grid columns except column 0 are
// exported. The COL elements get no TYPE, so FormatValue leaves the grid's text as it is.
void COutExcel::ExportSelectedRows()
{
    const GridCellSpan range = m_pGrid->GetSelectedCellRange();
    // Row 0 is the header, so a selection that touches it is refused like an empty one.
    if (range.minRow < 1 || range.maxRow < range.minRow) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要导出的行"), QString(), platform::MB_OK);
        m_failed = true;
        return;
    }
    QString document;
    QXmlStreamWriter w(&document);
    w.writeStartElement(QStringLiteral("DATA"));
    w.writeStartElement(QStringLiteral("FIELD"));
    QStringList names;
    for (int col = 1; col < m_pGrid->GetColumnCount(); ++col) {
        names.append(m_pGrid->GetColumnName(col));
        // The names are upper-cased here and for the row elements below alike, because WritePage
        // matches them with regard to case.
        w.writeTextElement(QStringLiteral("COL"), names.last().toUpper());
    }
    w.writeEndElement();
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        w.writeStartElement(QStringLiteral("ROW"));
        for (const QString &name : std::as_const(names))
            w.writeTextElement(name.toUpper(), m_pGrid->GetFieldText(name, row));
        w.writeEndElement();
    }
    w.writeEndElement();
    WritePage(document, 1);
}

// Runs once per export, on the first document, whose FIELD list sets the columns and their order
// for every later page. On false, WritePage marks the export as failed and drops the workbook.
bool COutExcel::OpenOutput(const QDomDocument &doc)
{
    for (QDomElement col = doc.documentElement().firstChildElement(QStringLiteral("FIELD")).firstChildElement(QStringLiteral("COL"));
         !col.isNull(); col = col.nextSiblingElement(QStringLiteral("COL"))) {
        ExportColumn column;
        column.name = col.text();
        column.type = col.attribute(QStringLiteral("TYPE")).toInt();
        m_columns.append(column);
    }
    if (Engine == ENGINE_DATABASE) {
        QString path = platform::prompt().saveFileName(this, QString(), QString(),
                                                       QStringLiteral("xlsx Files (*.xlsx)"));
        // A cancelled file dialog ends the export before a workbook is created.
        if (path.isEmpty())
            return false;
        // "list" becomes "list.xlsx", while "list.XLSX" is kept as typed.
        if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            path += QStringLiteral(".xlsx");
        m_dbPath = path;
    }
    // Both engines fill [Sheet1, <name>]: the blank first sheet copied and named.
    m_pApp = std::make_unique<CExcelApp>(OpenFile);
    m_pApp->AddWorkbook(QString());
    m_pApp->SelectSheetByIndex(1);
    m_pApp->CopySheetAfter(1);
    m_pApp->UseActiveSheet();
    if (!m_pApp->SetSheetName(m_pSheetName->text()) || !m_pApp->SelectSheetByName(m_pSheetName->text()))
        return false;
    for (int i = 0; i < m_columns.size(); ++i)
        m_pApp->SetCellText(1, i + 1, m_columns.at(i).name);
    // The rows stream to the file as they come: the Excel engine's goes to Temporary/ to be shown.
    m_writtenPath = Engine == ENGINE_DATABASE ? m_dbPath : CExcelApp::NextTemporaryPath(m_pSheetName->text());
    if (!m_pApp->StreamTo(m_writtenPath)) {
        platform::prompt().messageBox(this, QStringLiteral("创建文件失败!") + m_pApp->ErrorText(), QString(),
                                      platform::MB_OK);
        m_writtenPath.clear();
        return false;
    }
    return true;
}

// Returns false when the export cannot go on, and the page loop then stops asking for pages.
bool COutExcel::WritePage(const QString &dataXml, int startRow)
{
    QDomDocument doc;
    if (!doc.setContent(dataXml)) {
        m_failed = true;
        return false;
    }
    if (!m_pApp && !OpenOutput(doc)) {
        m_failed = true;
        m_pApp.reset();
        return false;
    }
    int row = Engine == ENGINE_EXCEL ? startRow : m_dbRow + 1;
    for (QDomElement r = doc.documentElement().firstChildElement(QStringLiteral("ROW")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("ROW"))) {
        if (Engine == ENGINE_DATABASE)
            SendStartupText(QStringLiteral("正在导出第%1行数据").arg(m_dbRow + 1));
        for (int i = 0; i < m_columns.size(); ++i) {
            // Taken by reference so that what LookUp finds stays in m_columns for the following
            // rows.
            ExportColumn &column = m_columns[i];
            const QDomElement value = r.firstChildElement(column.name);
            // A row may leave out a field; its cell stays empty and the other columns keep their
            // places.
            if (value.isNull())
                continue;
            column.LookUp(m_pGrid);
            if (!m_pApp->SetCellText(row + 1, i + 1, column.FormatValue(value.text()))) {
                m_failed = true;
                return false;
            }
        }
        ++row;
        ++m_dbRow;
    }
    return true;
}

// Ends the stream, shows the result and releases the workbook. A failure of EndStream is told by
// the return value alone, as m_failed is not set here, which is why OnOK tests both.
bool COutExcel::FinishOutput()
{
    if (!m_pApp)
        return false;
    // A failed page or write leaves no file behind.
    const bool ok = !m_failed && m_pApp->EndStream();
    if (!ok) {
        // Only a failure of EndStream itself gets this box; when m_failed was set, the export had
        // already failed at an earlier step.
        if (!m_failed)
            platform::prompt().messageBox(this, QStringLiteral("写入数据失败!") + m_pApp->ErrorText(), QString(),
                                          platform::MB_OK);
        m_writtenPath.clear();
    } else if (Engine == ENGINE_EXCEL) {
        // The workbook is shown with the desktop's program; without one the user is told where it is.
        const bool opened = OpenFile ? OpenFile(m_writtenPath)
                                     : QDesktopServices::openUrl(QUrl::fromLocalFile(m_writtenPath));
        if (!opened)
            platform::prompt().messageBox(this,
                                          QStringLiteral("数据已导出到:\r\n%1\r\n没有可以打开它的电子表格程序,"
                                                         "请用电子表格程序打开这个文件")
                                              .arg(QDir::toNativeSeparators(m_writtenPath)),
                                          QStringLiteral("提示"), platform::MB_OK);
    }
    m_pApp->Quit();
    m_pApp.reset();
    return ok;
}

// Must be called before the user confirms: OnOK refuses a null grid, and the export methods use it
// without a check of their own.
void COutExcel::SetGrid(CGridCtrl *grid) { m_pGrid = grid; }
