/*
 * Runs SQL text through the request path and shows the reply as a table, with extra commands for
 * the triggers of a SQL Server database. Each command ends in sendAndFill, which sends one query
 * and has fillFromDocument turn the reply's XML into columns and rows. ListMode records what the
 * list holds, and together with the trigger buttons it keeps the per-table commands from taking an
 * ordinary result for a trigger list. The buttons start disabled and are enabled once a trigger
 * command has succeeded.
 */
#include "admin/CSqlWindow.h"

#include "admin/ReportList.h"
#include "admin/TriggerStatements.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QXmlStreamReader>

namespace {

// The columns (the COL texts of FIELD) and the rows of a reply's DATA document; a row's cell of
// a column is the text of its child element of that name.
void fillFromDocument(QTreeWidget *list, const QString &xml)
{
    QStringList columns;
    QXmlStreamReader reader(xml);
    while (reader.readNextStartElement()) {
        // Going on without skipping makes the next readNextStartElement step into DATA, so its
        // children are handled by this same loop.
        if (reader.name() == QLatin1String("DATA"))
            continue;
        if (reader.name() == QLatin1String("FIELD")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("COL"))
                    columns.append(reader.readElementText());
                else
                    reader.skipCurrentElement();
            }
            // The headings are set once FIELD is complete, so FIELD has to precede the rows; a ROW
            // read earlier would find no column for its cells.
            SetReportColumns(list, columns);
        } else if (reader.name() == QLatin1String("ROW")) {
            // Starts with one empty cell per column, so a missing element leaves a blank instead
            // of shifting the others. With columns ID and NAME, a row holding only NAME "x"
            // becomes "", "x".
            QStringList cells(columns.size());
            while (reader.readNextStartElement()) {
                const qsizetype column = columns.indexOf(reader.name().toString());
                // The text is read even when the column is unknown, because reading it is what
                // moves the reader past the element.
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (column >= 0)
                    cells[column] = text;
            }
            new QTreeWidgetItem(list, cells);
        } else {
            reader.skipCurrentElement();
        }
    }
}

} // namespace

CSqlWindow::CSqlWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("287"));
    setWindowTitle(QStringLiteral("命令窗口"));
    m_pSql = new QPlainTextEdit(this);
    m_pSql->setObjectName(QStringLiteral("1010"));
    m_pList = CreateReportList(this, QStringLiteral("1000"));
    auto button = [this](const char *id, const QString &text, void (CSqlWindow::*handler)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(id));
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press
        // one of them and send a statement.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    auto *top = new QHBoxLayout;
    top->addWidget(button("1001", QStringLiteral("执行SQL"), &CSqlWindow::OnExecuteSql));
    top->addStretch();
    top->addWidget(button("1002", QStringLiteral("查询触发器状态"), &CSqlWindow::OnQueryTriggers));
    m_triggerButtons = {
        button("1004", QStringLiteral("禁用全部触发器"), &CSqlWindow::OnDisableAllTriggers),
        button("1003", QStringLiteral("启用全部触发器"), &CSqlWindow::OnEnableAllTriggers),
        button("1006", QStringLiteral("禁用选中表触发器"), &CSqlWindow::OnDisableTableTriggers),
        button("1005", QStringLiteral("启用选中表触发器"), &CSqlWindow::OnEnableTableTriggers),
    };
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : std::as_const(m_triggerButtons))
        bottom->addWidget(b);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_pSql, 0, 0);
    layout->addLayout(top, 1, 0);
    layout->addWidget(m_pList, 2, 0);
    layout->addLayout(bottom, 3, 0);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 2);
    resize(840, 620);
}

int CSqlWindow::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CSqlWindow::OnInitDialog()
{
    enableTriggerButtons(false);
}

void CSqlWindow::enableTriggerButtons(bool enable)
{
    for (QPushButton *b : std::as_const(m_triggerButtons))
        b->setEnabled(enable);
}

// Tells the user itself when the database is of another kind, so callers just return on false.
bool CSqlWindow::isSqlServer()
{
    if (g_process.DbKind == 1)
        return true;
    platform::prompt().messageBox(
        this, QStringLiteral("此命令只能在SQL Server数据库下执行,你当前连接的数据库不是SQL Server,请检查"),
        QStringLiteral("提示"), platform::MB_OK);
    return false;
}

bool CSqlWindow::sendAndFill(const QString &sql)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    CGetData reply;
    // A failed request's message is shown by the request path.
    if (!SendRequest(reply, request) || reply.Status != 1)
        return false;
    // Reached only after a good reply, so a failed request leaves the list as the caller had it.
    SetReportColumns(m_pList, {});
    fillFromDocument(m_pList, reply.DataXml);
    return true;
}

void CSqlWindow::OnExecuteSql()
{
    // The mode changes and the buttons go off before anything is sent, so they stay that way for
    // an empty text or a failed request too.
    ListMode = 1;
    enableTriggerButtons(false);
    SqlText = m_pSql->toPlainText();
    SetReportColumns(m_pList, {});
    if (SqlText.isEmpty())
        return;
    sendAndFill(SqlText);
}

// Used for the status query and for switching all triggers; the reply to either is shown as a
// trigger list. On failure the list has already been cleared, but ListMode and the buttons keep
// their state.
void CSqlWindow::runTriggerCommand(const QString &sql)
{
    SetReportColumns(m_pList, {});
    if (!sendAndFill(sql))
        return;
    ListMode = 2;
    enableTriggerButtons(true);
}

void CSqlWindow::OnQueryTriggers()
{
    if (isSqlServer())
        runTriggerCommand(TriggerStatusQuery());
}

void CSqlWindow::OnDisableAllTriggers()
{
    if (isSqlServer())
        runTriggerCommand(SwitchAllTriggersStatement(false));
}

void CSqlWindow::OnEnableAllTriggers()
{
    if (isSqlServer())
        runTriggerCommand(SwitchAllTriggersStatement(true));
}

void CSqlWindow::switchTableTriggers(bool enable)
{
    if (!isSqlServer())
        return;
    QTreeWidgetItem *row = m_pList->currentItem();
    // The current item can exist without being selected, so both are checked before a table is
    // changed.
    if (!row || !row->isSelected()) {
        platform::prompt().messageBox(this, QStringLiteral("请选择行"), QStringLiteral("提示"),
                                      platform::MB_OK);
        return;
    }
    // Column 0 is the table name only in a trigger list.
    if (ListMode != 2)
        return;
    // The statement is built from the row's text before sendAndFill refills the list; the row
    // pointer must not be used after this call. Unlike runTriggerCommand, nothing is cleared
    // beforehand, so a failed switch keeps the list on screen.
    if (!sendAndFill(SwitchTableTriggersStatement(row->text(0), enable)))
        return;
    ListMode = 2;
    enableTriggerButtons(true);
}

void CSqlWindow::OnDisableTableTriggers()
{
    switchTableTriggers(false);
}

void CSqlWindow::OnEnableTableTriggers()
{
    switchTableTriggers(true);
}
