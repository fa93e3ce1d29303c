#include "report/CInputExcel.h"

#include "controls/CEditListCtrl.h"
#include "controls/COwnerButton.h"
#include "data/CGetData.h"
#include "data/ImportTable.h"
#include "data/ImportUpload.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/StartupText.h"
#include "foundation/StatusPacer.h"
#include "grid/CGridCtrl.h"
#include "grid/CGridCellObject.h"
#include "platform/InterfaceThread.h"
#include "platform/Prompt.h"
#include "platform/db/AdoTypes.h"
#include "report/CExcelApp.h"
#include "report/ExcelText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString kNotice = QStringLiteral("提示");

// A wait cursor for the length of a block.
struct ImportWaitCursor {
    ImportWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ImportWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CInputExcel::CInputExcel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("308"));
    setWindowTitle(QStringLiteral("导入EXCEL"));
    auto *layout = new QGridLayout(this);
    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("1010"));
    auto *browse = new COwnerButton(this);
    browse->setObjectName(QStringLiteral("1001"));
    browse->setText(QStringLiteral("..."));
    browse->SetTooltipText(QStringLiteral("点我选择Excel文件的路径"));
    auto *sheetCaption = new COwnerButton(this);
    sheetCaption->setObjectName(QStringLiteral("1003"));
    sheetCaption->setText(QStringLiteral("Excel工作表"));
    sheetCaption->SetTooltipText(QStringLiteral("点此选择选用Excel文件中的哪个Sheet表的内容导入"));
    m_pSheets = new QComboBox(this);
    m_pSheets->setObjectName(QStringLiteral("1002"));
    m_pTitled = new QCheckBox(this);
    m_pTitled->setObjectName(QStringLiteral("1016"));
    auto *titledCaption = new COwnerButton(this);
    titledCaption->setObjectName(QStringLiteral("1004"));
    titledCaption->setText(QStringLiteral("首行为表头"));
    titledCaption->SetTooltipText(QStringLiteral(
        "确定选中的Sheet表中的内容中的第一行是列名还是需要导入的数据.勾选此选项,则将Sheet表中的第一行的内容作为列名显示在下表中的Excel列中。"));
    m_pEngine = new QComboBox(this);
    m_pEngine->setObjectName(QStringLiteral("1024"));
    m_pEngine->addItems({QStringLiteral("数据库引擎"), QStringLiteral("Excel引擎")});
    m_pList = new CEditListCtrl(this);
    m_pList->setObjectName(QStringLiteral("1000"));
    auto *ok = new COwnerButton(this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setText(QStringLiteral("确定"));
    ok->SetTooltipText(QStringLiteral("点此开始导入数据"));
    auto *cancel = new COwnerButton(this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setText(QStringLiteral("取消"));
    auto *help = new QLabel(QStringLiteral("数据库引擎会从.xls、.xlsx中直接提取数据导入到数据库中，电脑无须安装Excel。"
                                           "Excel引擎需要电脑安装Excel软件才能导入。"),
                            this);
    help->setWordWrap(true);
    // How far an import has come: rows read, then the rows being stored.
    m_pProgressText = new QLabel(this);
    m_pProgressText->setObjectName(QStringLiteral("progressText"));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progress"));
    m_pProgressText->hide();
    m_pProgress->hide();

    layout->addWidget(m_pPath, 0, 0, 1, 3);
    layout->addWidget(browse, 0, 3);
    layout->addWidget(sheetCaption, 1, 0);
    layout->addWidget(m_pSheets, 1, 1, 1, 3);
    layout->addWidget(m_pTitled, 2, 0, Qt::AlignRight);
    layout->addWidget(titledCaption, 2, 1);
    layout->addWidget(m_pEngine, 2, 2, 1, 2);
    layout->addWidget(m_pList, 3, 0, 1, 4);
    layout->addWidget(help, 4, 0, 1, 4);
    layout->addWidget(m_pProgressText, 5, 0, 1, 4);
    layout->addWidget(m_pProgress, 6, 0, 1, 4);
    layout->addWidget(ok, 7, 2);
    layout->addWidget(cancel, 7, 3);
    resize(360, 420);

    connect(browse, &QPushButton::clicked, this, &CInputExcel::OnBrowse);
    connect(m_pSheets, &QComboBox::activated, this, [this] { OnSheetChanged(); });
    connect(m_pTitled, &QCheckBox::clicked, this, &CInputExcel::OnHeaderToggled);
    connect(titledCaption, &QPushButton::clicked, this, [this] {
        m_pTitled->toggle();
        OnHeaderToggled();
    });
    connect(m_pEngine, &QComboBox::activated, this, &CInputExcel::OnEngineChanged);
    connect(ok, &QPushButton::clicked, this, &CInputExcel::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CInputExcel::~CInputExcel()
{
    m_worker.Join();
}

int CInputExcel::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CInputExcel::OnInitDialog()
{
    m_pTitled->setChecked(true);
    m_pEngine->setCurrentIndex(0);
    Engine = ENGINE_DATABASE;
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setShowGrid(true);
    m_pList->setStyleSheet(QStringLiteral("QTableWidget { background: #F7F7FF; color: #0000FF; }"));
    m_pList->m_bEditLabels = true;
    m_pList->setColumnCount(2);
    m_pList->m_nColumnCount = 2;
    m_pList->setHorizontalHeaderLabels({QStringLiteral("表格字段"), QStringLiteral("Excel列")});
    m_pList->setColumnWidth(0, 100);
    m_pList->setColumnWidth(1, 80);
    m_pList->verticalHeader()->hide();
    m_pList->m_ReadOnlyColumns = {0};
    m_pList->SetColumnComboItems(1, {});
    m_pList->setRowCount(0);
    m_numberedRows.clear();
    if (!m_pGrid)
        return;
    // Every column a sheet can fill is offered, the key the engine numbers included (a sheet's
    // ID is stored as given); only a column the engine alone numbers or computes is left out.
    for (int col = 1; col < m_pGrid->GetColumnCount(); ++col) {
        const CGridCellObject *header = m_pGrid->GetCell(0, col);
        const bool described = header && header->fieldAttributes >= 0;
        if (described && !adodb::TakesGivenValue(header->fieldAttributes))
            continue;
        const int row = m_pList->rowCount();
        m_pList->setRowCount(row + 1);
        m_pList->SetCellText(m_pGrid->GetColumnName(col), row, 0);
        m_pList->SetCellText(QString(), row, 1);
        m_numberedRows.append(described && adodb::IsIdentityColumn(header->fieldType, header->fieldAttributes));
    }
}

void CInputExcel::Box(const QString &text, const QString &caption)
{
    platform::prompt().messageBox(this, text, caption, platform::MB_OK);
}

void CInputExcel::ShowUnreadable(const QString &reason)
{
    const QString path = QDir::toNativeSeparators(m_pPath->text());
    // Most reasons of an unreadable file name it already.
    const bool named = reason.contains(m_pPath->text()) || reason.contains(path);
    Box(QStringLiteral("无法读取Excel文件:\r\n") + (named ? reason : path + QStringLiteral("\r\n") + reason), kNotice);
}

void CInputExcel::EmptyMapping()
{
    for (int row = 0; row < m_pList->rowCount(); ++row)
        m_pList->SetCellText(QString(), row, 1);
}

void CInputExcel::OnBrowse()
{
    const QString path = platform::prompt().openFileName(
        this, QString(), QString(),
        QStringLiteral("Excel Files (*.xlsx *.xls);;xlsx Files (*.xlsx);;xls Files (*.xls);;All Files (*)"));
    if (path.isEmpty())
        return;
    m_pPath->setText(path);
    m_pSheets->clear();
    m_unreadable.clear();
    EmptyMapping();
    ListSheets();
}

void CInputExcel::ListSheets()
{
    ImportWaitCursor wait;
    CExcelApp app;
    if (!app.AddWorkbook(m_pPath->text())) {
        m_unreadable = app.ErrorText();
        ShowUnreadable(m_unreadable);
        return;
    }
    // The database engine names a sheet as its provider does, with a closing "$".
    for (int n = 1; n <= app.GetSheetCount(); ++n)
        m_pSheets->addItem(app.GetSheetName(n) + (Engine == ENGINE_DATABASE ? QStringLiteral("$") : QString()));
    app.Quit();
    m_pSheets->setCurrentIndex(-1);
}

void CInputExcel::OnSheetChanged()
{
    EmptyMapping();
    // Without a sheet there are no columns to list.
    if (m_pPath->text().isEmpty() || m_pSheets->currentIndex() < 0)
        return;
    if (Engine == ENGINE_EXCEL)
        ListColumnsExcel();
    else
        ListColumnsDb();
}

void CInputExcel::OnHeaderToggled()
{
    if (m_pPath->text().isEmpty()) {
        Box(QStringLiteral("请先择文件路径"), QStringLiteral("提醒"));
        return;
    }
    if (m_pSheets->currentIndex() < 0) {
        Box(QStringLiteral("请选择工作表"), QStringLiteral("提醒"));
        return;
    }
    OnSheetChanged();
}

void CInputExcel::OnEngineChanged(int index) { Engine = index == 0 ? ENGINE_DATABASE : ENGINE_EXCEL; }

void CInputExcel::ListColumns(const QStringList &names, bool byName)
{
    m_pList->SetColumnComboItems(1, QStringList{QString()} + names);
    // Without titles the columns pair by position, passing over those the engine numbers: a
    // sheet of data columns keeps its order, and the numbers are the engine's.
    int position = 0;
    for (int row = 0; row < m_pList->rowCount(); ++row) {
        if (!byName) {
            const bool numbered = m_numberedRows.value(row);
            m_pList->SetCellText(numbered ? QString() : names.value(position), row, 1);
            position += numbered ? 0 : 1;
            continue;
        }
        // A titled sheet pairs each grid column with the sheet column of its name; one of another
        // name is left to the user rather than paired by position with data of another column.
        const QString field = m_pList->GetCellText(row, 0);
        QString paired;
        for (const QString &name : names)
            if (name.trimmed().compare(field, Qt::CaseInsensitive) == 0) {
                paired = name;
                break;
            }
        m_pList->SetCellText(paired, row, 1);
    }
}

void CInputExcel::ListColumnsExcel()
{
    ImportWaitCursor wait;
    CExcelApp app;
    QString sheet = m_pSheets->currentText();
    sheet.replace(u'$', u' ');
    if (!app.AddWorkbook(m_pPath->text()) || !app.SelectSheetByName(sheet.trimmed())) {
        // 确定 reads the sheet again and shows the reason in its box.
        SendStartupText(app.ErrorText());
        return;
    }
    const int columns = app.GetUsedColumnCount();
    QStringList names;
    if (m_pTitled->isChecked()) {
        for (int c = 1; c <= columns; ++c)
            names.append(app.GetCellText(1, c).trimmed());
    } else {
        // One letter more than the used range has columns.
        for (int c = 0; c <= columns; ++c)
            names.append(ColumnLetters(c));
    }
    app.Quit();
    ListColumns(names, m_pTitled->isChecked());
}

void CInputExcel::ListColumnsDb()
{
    ImportWaitCursor wait;
    QStringList fields;
    QString error;
    if (!ReadProviderFields(m_pPath->text(), m_pSheets->currentText(), m_pTitled->isChecked(), &fields, &error)) {
        SendStartupText(error);
        return;
    }
    ListColumns(fields, m_pTitled->isChecked());
}

QList<QPair<QString, QString>> CInputExcel::ChosenColumns() const
{
    QList<QPair<QString, QString>> pairs;
    for (int row = 0; row < m_pList->rowCount(); ++row) {
        const QString chosen = m_pList->GetCellText(row, 1);
        if (!chosen.isEmpty())
            pairs.append({m_pList->GetCellText(row, 0), chosen});
    }
    return pairs;
}

void CInputExcel::OnOK()
{
    if (m_importing)
        return;
    SendStartupText(QStringLiteral("正在检查数据..."));
    if (m_pPath->text().isEmpty()) {
        Box(QStringLiteral("请选择Excel文件的路径"), kNotice);
        return;
    }
    // A workbook that could not be read has no sheet to choose: its reason again, and no import.
    if (!m_unreadable.isEmpty()) {
        SendStartupText(QString());
        ShowUnreadable(m_unreadable);
        return;
    }
    if (m_pSheets->currentIndex() < 0) {
        Box(QStringLiteral("请选择Excel中作为数据来源的工作表"), kNotice);
        return;
    }
    SheetImportChoice choice;
    choice.path = m_pPath->text();
    choice.sheet = m_pSheets->currentText();
    choice.titled = m_pTitled->isChecked();
    choice.engine = Engine;
    choice.pairs = ChosenColumns();
    const QString table = m_pGrid ? m_pGrid->DataList : QString();
    const QString keyField = m_pGrid ? m_pGrid->DataKeyField : QString();
    const bool fromReadOnlyWindow = m_pGrid && m_pGrid->ReadOnlyWindow;
    SetImporting(true);
    // Made here, on the interface thread; the worker only carries it to the calls it posts back.
    const QPointer<CInputExcel> dialog(this);
    m_worker.Start([dialog, choice, table, keyField, fromReadOnlyWindow] {
        const auto progress = [dialog](int read, int total) {
            platform::PostToInterfaceThread([dialog, read, total] {
                if (dialog)
                    dialog->ShowProgress(read, total);
            });
        };
        const auto upload = [dialog](int sent, int total) {
            platform::PostToInterfaceThread([dialog, sent, total] {
                if (dialog)
                    dialog->ShowUpload(sent, total);
            });
        };
        const ImportOutcome outcome = RunImport(choice, table, keyField, fromReadOnlyWindow, progress, upload);
        platform::PostToInterfaceThread([dialog, outcome] {
            if (dialog)
                dialog->ImportEnded(outcome);
        });
    });
}

CInputExcel::ImportOutcome CInputExcel::RunImport(const SheetImportChoice &choice, const QString &table,
                                                  const QString &keyField, bool fromReadOnlyWindow,
                                                  const std::function<void(int, int)> &progress,
                                                  const std::function<void(int, int)> &upload)
{
    ImportOutcome outcome;
    // The reading texts come at most every tenth of a second: a text per row would cost more
    // than reading the row.
    StatusPacer pacer;
    outcome.read = ReadSheetForImport(choice, [&](int read, int total) {
        if (!pacer.Due())
            return;
        SendStartupText(QStringLiteral("正在读取Excel第%1行").arg(read));
        progress(read, total);
    });
    if (!outcome.read.box.isEmpty() || !outcome.read.status.isEmpty())
        return outcome;
    progress(outcome.read.rows, outcome.read.rows);
    SendStartupText(QStringLiteral("正在上传数据..."));
    CSendData request;
    request.Command = REQ_IMPORT_ROWS;
    request.TableName = table;
    request.KeyField = keyField;
    request.ImportRows = outcome.read.table;
    // The data service refuses the rows of a window opened read-only, as it refuses its buttons'.
    if (fromReadOnlyWindow)
        MarkFromReadOnlyWindow(request);
    CGetData reply;
    outcome.sent = outcome.read.fields > 0;
    // A failure is told once, by the dialog's own box with its reason.
    outcome.stored = outcome.sent && SendImportRows(reply, request, upload, FailureBox::NotShown) && reply.Status == 1;
    outcome.unknown = outcome.sent && reply.OutcomeUnknown;
    outcome.reason = reply.Message;
    return outcome;
}

QString CInputExcel::LastDocument() const
{
    return m_lastRows ? ImportDocumentText(*m_lastRows) : QString();
}

void CInputExcel::ShowProgress(int read, int total)
{
    if (!m_importing)
        return;
    if (read < total) {
        m_pProgressText->setText(QStringLiteral("正在读取Excel第%1行").arg(read));
        m_pProgress->setRange(0, total);
        m_pProgress->setValue(read);
    } else {
        // The rows are stored in one request: the main window's status counts them.
        m_pProgressText->setText(QStringLiteral("正在导入%1行数据...").arg(total));
        m_pProgress->setRange(0, 0);
    }
}

void CInputExcel::ShowUpload(int sent, int total)
{
    if (!m_importing)
        return;
    if (sent < total) {
        m_pProgressText->setText(QStringLiteral("正在上传数据..."));
        m_pProgress->setRange(0, total);
        m_pProgress->setValue(sent);
    } else {
        m_pProgressText->setText(QStringLiteral("正在导入%1行数据...").arg(total));
        m_pProgress->setRange(0, 0);
    }
}

void CInputExcel::ImportEnded(const ImportOutcome &outcome)
{
    SetImporting(false);
    const SheetImportRead &read = outcome.read;
    if (!read.status.isEmpty())
        SendStartupText(read.status);
    if (!read.box.isEmpty()) {
        Box(read.box, kNotice);
        return;
    }
    m_lastRows = read.table;
    // The status bar tells the outcome before its one box holds the program up, and keeps it.
    if (outcome.stored) {
        SendStartupText(QStringLiteral("导入成功"));
        Box(QStringLiteral("数据导入成功"), kNotice);
        accept();
    } else if (outcome.unknown) {
        // Never "failed" for rows that may be stored. The grid reads its rows again, so that it
        // shows what is stored.
        SendStartupText(OutcomeUnknownHeading());
        Box(OutcomeUnknownHeading() + QStringLiteral(":\r\n") + OutcomeUnknownText(outcome.reason), kNotice);
        accept();
    } else {
        SendStartupText(QStringLiteral("导入失败"));
        Box(outcome.reason.isEmpty() ? QStringLiteral("数据导入失败")
                                     : QStringLiteral("数据导入失败:\r\n") + outcome.reason,
            kNotice);
    }
}

void CInputExcel::SetImporting(bool importing)
{
    m_importing = importing;
    // Nothing else is chosen while the rows are on their way; the dialog stays until they are in.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_pProgress && child != m_pProgressText)
            child->setEnabled(!importing);
    m_pProgressText->setVisible(importing);
    m_pProgress->setVisible(importing);
    if (importing) {
        m_pProgressText->setText(QStringLiteral("正在读取Excel..."));
        m_pProgress->setRange(0, 0);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void CInputExcel::reject()
{
    // An import under way ends with its outcome, not with the dialog.
    if (!m_importing)
        QDialog::reject();
}

void CInputExcel::SetGrid(CGridCtrl *grid) { m_pGrid = grid; }
