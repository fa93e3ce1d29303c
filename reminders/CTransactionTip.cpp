/*
 * Shows the engine's prompt transactions as table rows and turns button clicks into engine calls.
 * The engine calls back through the host interface to mark rows as due, cleared or failed and to
 * pass tips on to the main window. A row is tied to its transaction only by the AutoID text in
 * column 0, whose user data also holds the row state. Transactions are armed before FillList,
 * which appends rows without clearing old ones, so a reload has to go through StopAllTimers first.
 */
#include "reminders/CTransactionTip.h"

#include "controls/CColorListCtrl.h"
#include "controls/COwnerButton.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "reminders/CAutoParSet.h"
#include "reminders/RunCodeNode.h"
#include "reminders/DialogParts.h"
#include "reminders/core/ParameterDocument.h"
#include "data/ReplyRows.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Colours are packed as red + green*256 + blue*65536. The green below is 200*256 = 51200, and the
// failure colour is 192 + 96*256 = 24768.
constexpr int kDueColour = 255;     // RGB(255,0,0)
constexpr int kClearColour = 51200; // RGB(0,200,0)
const QString kRunning = QStringLiteral("正在运行...");
const QString kSuspended = QStringLiteral("已被挂起");
const QString kConditionFailed = QStringLiteral("提醒条件无法执行");
constexpr int kFailedColour = 24768; // RGB(192,96,0): failed, apart from the red of a due one

struct ManagerButton {
    int id;
    const char16_t *caption;
    const char16_t *tip;
};

// The order here is the order of the buttons on screen, which is why 1007 stands before 1006. Each
// id becomes the button's object name and selects its action in the constructor's switch; an id
// without a case there closes the dialog, as 1006 does.
const ManagerButton kManagerButtons[] = {
    {1001, u"查看选中", u"在上表中选中一个自动提醒事务，点此按钮可打开对应的数据窗口，可看提醒中有哪些到期数据"},
    {1002, u"禁用选中", u"禁止上表中选中的自动提醒事务运行，禁用后，当前客户端将不会再接到此事务的提醒。此按钮在网络版中不可用"},
    {1003, u"解禁选中", u"启用上表中选中的自动提醒事务，启用后，本客户端将可接收到此事务的提醒。此按钮在网络版中不可用"},
    {1004, u"全部禁用", u"点此按钮后，上表中所有的自动提醒事务将全部禁用，当前客户端不会再接到任何事务提醒。此按钮在网络版中不可用"},
    {1005, u"全部解禁", u"点此按钮后，上表中所有的自动提醒事务将全部启用，当前客户端将会接收上表中所有事务提醒。此按钮在网络版中不可用"},
    {1007, u"参数设置", u"如果上表中选中的自动提醒事务有可设置的参数(比如提前提醒天数),可点此按钮进行设置"},
    {1006, u"退出", u"退出自动提醒事务管理器"},
};

} // namespace

// The engine receives this dialog as its host while m_list is still null, so callbacks that touch
// rows can work only once the body has built the table.
CTransactionTip::CTransactionTip(QWidget *frame, SharedConnection connection, ReminderClock &clock,
                                 bool network)
    : QDialog(frame), m_engine(connection, clock, *this, network)
{
    setObjectName(QStringLiteral("CTransactionTip"));
    setWindowTitle(QStringLiteral("自动事务管理(定时或定量提醒功能的管理)"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_list = new CColorListCtrl(this);
    m_list->setObjectName(QStringLiteral("1000"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setShowGrid(true);
    m_list->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(247,247,255); color: rgb(0,0,255); }"));
    m_list->setColumnCount(3);
    m_list->setHorizontalHeaderLabels({QStringLiteral("事务编号"), QStringLiteral("事务名称"), QStringLiteral("运行状态")});
    m_list->setColumnWidth(0, 80);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 150);
    layout->addWidget(m_list);
    auto *buttons = new QGridLayout;
    int column = 0;
    for (const ManagerButton &entry : kManagerButtons) {
        auto *button = MakeDialogButton(this, entry.id, QString::fromUtf16(entry.caption),
                                        QString::fromUtf16(entry.tip));
        buttons->addWidget(button, 0, column++);
        connect(button, &QAbstractButton::clicked, this, [this, id = entry.id] {
            switch (id) {
            case 1001: OnViewSelected(); break;
            case 1002: OnSuspendSelected(); break;
            case 1003: OnResumeSelected(); break;
            case 1004: OnSuspendAll(); break;
            case 1005: OnResumeAll(); break;
            case 1007: OnParameters(); break;
            default: reject(); break;
            }
        });
    }
    layout->addLayout(buttons);
    resize(520, 320);
    // Puts the dialog's centre on the frame's centre. For a frame centred at (800,450), the
    // 520x320 dialog has its own centre at (259,159) and moves to (541,291).
    if (frame)
        move(frame->geometry().center() - rect().center());
}

// Stops the engine while the table and the failure map still exist, since its callbacks use both.
CTransactionTip::~CTransactionTip()
{
    StopAllTimers();
}

void CTransactionTip::FillList()
{
    for (const ArmedTransaction &transaction : m_engine.Transactions()) {
        if (transaction.TransactionType != AUTO_PROMPT)
            continue;
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        m_list->setItem(row, 0, new QTableWidgetItem(QString::number(transaction.AutoID)));
        m_list->setItem(row, 1, new QTableWidgetItem(transaction.TransactionName));
        m_list->setItem(row, 2, new QTableWidgetItem(kRunning));
        setRowState(row, RowNormal);
        // A run when armed may have found its condition failing before the row was listed.
        if (m_failures.contains(transaction.AutoID))
            showFailure(row, m_failures.value(transaction.AutoID));
    }
    // The ids 1002 to 1005 are the suspend and resume buttons, found by the object names
    // MakeDialogButton gave them. Viewing, parameters and exit stay usable in the network setting.
    if (m_engine.IsNetwork())
        for (int id = 1002; id <= 1005; ++id)
            if (auto *button = findChild<QWidget *>(QString::number(id)))
                button->setEnabled(false);
}

// Rows and failure reasons go together with the timers, so a transaction armed again under the
// same AutoID does not inherit an old reason.
void CTransactionTip::StopAllTimers()
{
    m_engine.StopAll();
    m_failures.clear();
    m_list->setRowCount(0);
}

int CTransactionTip::RowStateOf(int row) const
{
    const QTableWidgetItem *item = m_list->item(row, 0);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

QString CTransactionTip::rowId(int row) const
{
    const QTableWidgetItem *item = m_list->item(row, 0);
    return item ? item->text() : QString();
}

void CTransactionTip::colourRow(int row, int colour)
{
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->SetCellColor(row, column, colour);
}

// An empty text leaves the state column as it is. Marking a row due therefore changes its colour
// and stored state but not its wording.
void CTransactionTip::setRowState(int row, int state, const QString &text)
{
    if (QTableWidgetItem *item = m_list->item(row, 0))
        item->setData(Qt::UserRole, state);
    if (!text.isEmpty())
        if (QTableWidgetItem *item = m_list->item(row, 2))
            item->setText(text);
}

void CTransactionTip::ResetRowColors()
{
    for (int row = 0; row < m_list->rowCount(); ++row) {
        // A condition that cannot be evaluated stays told until the transactions are loaded again.
        if (const auto failure = m_failures.constFind(rowId(row).toInt()); failure != m_failures.cend()) {
            showFailure(row, *failure);
            continue;
        }
        colourRow(row, kClearColour);
        setRowState(row, RowNormal);
    }
}

// Returns false when no row was marked, either because the AutoID is not listed or because its row
// is suspended; a suspended row keeps its look and state.
bool CTransactionTip::MarkRowDue(int autoId)
{
    bool marked = false;
    const QString id = QString::number(autoId);
    for (int row = 0; row < m_list->rowCount(); ++row) {
        if (rowId(row) != id || RowStateOf(row) == RowSuspended)
            continue;
        colourRow(row, kDueColour);
        // Points the view button at the transaction that has just come due. The table allows a
        // single selection, so a later due transaction takes it over.
        m_list->selectRow(row);
        setRowState(row, RowDue);
        marked = true;
    }
    return marked;
}

void CTransactionTip::ClearRowMark(int autoId)
{
    const QString id = QString::number(autoId);
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (rowId(row) == id) {
            colourRow(row, kClearColour);
            setRowState(row, RowNormal);
            return;
        }
}

// Records the reason before looking for a row, because the engine can report a failure while the
// transaction is armed but not yet listed; FillList then shows it. A newer reason replaces the
// older one for the same AutoID.
void CTransactionTip::MarkRowFailed(int autoId, const QString &reason)
{
    m_failures.insert(autoId, reason);
    const QString id = QString::number(autoId);
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (rowId(row) == id)
            showFailure(row, reason);
}

void CTransactionTip::showFailure(int row, const QString &reason)
{
    colourRow(row, kFailedColour);
    setRowState(row, RowConditionFailed, kConditionFailed);
    // The reason is set on each cell, so it appears wherever the pointer rests in the row.
    for (int column = 0; column < m_list->columnCount(); ++column)
        if (QTableWidgetItem *item = m_list->item(row, column))
            item->setToolTip(reason);
}

void CTransactionTip::SendTip(int autoId, const QString &tip)
{
    // The message carries the address of a string the caller owns. That works because SendMessage
    // returns only after the handler has run; a posted message would arrive later, when the string
    // may be gone. Note relies on the same rule.
    if (mainWindow())
        SendMessage(mainWindow(), WM_TRANSACTIONTIP, WPARAM(autoId), LPARAM(&tip));
}

void CTransactionTip::PostWriteBack(CSendData &request)
{
    PostRequest(0, request, this);
}

void CTransactionTip::Note(const QString &text)
{
    if (mainWindow())
        SendMessage(mainWindow(), WM_SETDEBUGMESSAGE, 0, LPARAM(&text));
}

// With warn false the caller gives its own message, as OnParameters does.
int CTransactionTip::selectedRow(bool warn)
{
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        return selected.first().row();
    if (warn)
        platform::prompt().messageBox(this, QStringLiteral("请先选择目标事务"), QString(), platform::MB_OK);
    return -1;
}

// Does nothing for a suspended row, for a transaction the engine no longer knows, or for one
// without a node to open.
void CTransactionTip::OnViewSelected()
{
    const int row = selectedRow(true);
    if (row < 0 || RowStateOf(row) == RowSuspended)
        return;
    const int autoId = rowId(row).toInt();
    const ArmedTransaction *transaction = m_engine.Find(autoId);
    if (!transaction || transaction->RunCode.isEmpty())
        return;
    OpenReminderNode(mainWindow(), transaction->RunCode, GetParameterItems(autoId));
}

void CTransactionTip::OnSuspendSelected()
{
    const int row = selectedRow(true);
    // The tests run in this order so that Suspend is reached only with a selected row outside the
    // network setting. If the engine refuses, the row stays unchanged.
    if (row < 0 || m_engine.IsNetwork() || !m_engine.Suspend(rowId(row).toInt()))
        return;
    setRowState(row, RowSuspended, kSuspended);
    // The animation is told to stop only when the last transaction is suspended: with three
    // running, suspending one leaves two and sends nothing.
    if (m_engine.RunningCount() == 0)
        PostMessage(mainWindow(), WM_ANIMATE, 0, 0);
}

void CTransactionTip::OnResumeSelected()
{
    const int row = selectedRow(true);
    if (row < 0)
        return;
    if (!m_engine.IsNetwork()) {
        m_engine.Resume(rowId(row).toInt());
        setRowState(row, RowNormal, kRunning);
    }
    PostMessage(mainWindow(), WM_ANIMATE, 1, 0);
}

void CTransactionTip::OnSuspendAll()
{
    if (m_engine.IsNetwork())
        return;
    // Only rows whose transaction the engine really suspended change their state and text.
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (m_engine.Suspend(rowId(row).toInt()))
            setRowState(row, RowSuspended, kSuspended);
    if (m_engine.RunningCount() <= 0)
        PostMessage(mainWindow(), WM_ANIMATE, 0, 0);
}

void CTransactionTip::OnResumeAll()
{
    if (m_engine.IsNetwork())
        return;
    // The ids are gathered first, so Resume is not called while the engine's own list is being
    // walked.
    QList<int> ids;
    for (const ArmedTransaction &transaction : m_engine.Transactions())
        if (transaction.TransactionType == AUTO_PROMPT)
            ids.append(transaction.AutoID);
    for (int autoId : ids) {
        m_engine.Resume(autoId);
        const QString id = QString::number(autoId);
        for (int row = 0; row < m_list->rowCount(); ++row)
            if (rowId(row) == id) {
                setRowState(row, RowNormal, kRunning);
                break;
            }
    }
    if (m_engine.RunningCount() >= 1)
        PostMessage(mainWindow(), WM_ANIMATE, 1, 0);
}

// Reads the query and its values from the database and not from the engine, lets the user edit
// them, and writes back the Parameter field alone. The armed transaction is not touched here; the
// closing message tells the user that a restart applies the new values.
void CTransactionTip::OnParameters()
{
    const int row = selectedRow(false);
    if (row < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要设置参数的事务"), QStringLiteral("警告"),
                                      platform::MB_OK);
        return;
    }
    const QString id = rowId(row);
    CSendData query;
    query.Command = REQ_QUERY;
    // The trip through toInt lets only a whole number into the statement; text that is not a
    // number becomes 0.
    query.Sql = QStringLiteral("select SQLText,Parameter from Auto where AutoID=%1")
                    .arg(QString::number(id.toInt()));
    CGetData reply;
    QList<ReplyRow> rows;
    if (!SendRequest(reply, query) || reply.Status != 1)
        return;
    ReadReplyRows(reply.DataXml, &rows);
    // Reply columns are looked up in upper case, although the statement spells them in mixed case.
    // A missing record gives an empty query and so ends in the "no parameters" message below.
    const QString sql = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("SQLTEXT")).text;
    const QString parameter = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("PARAMETER")).text;
    if (sql.isEmpty() || !sql.contains(QLatin1Char('?'))) {
        platform::prompt().messageBox(this, QStringLiteral("该事务无参数需要设置"), QStringLiteral("警告"),
                                      platform::MB_OK);
        return;
    }
    CAutoParSet dialog(sql, parameter, this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    CSendData update;
    update.Command = REQ_EDIT_AUTO;
    update.Param = 2;
    update.KeyValue = QString::number(id.toInt());
    update.Contents = WriteKeyItems(QStringLiteral("Contents"), {{QStringLiteral("Parameter"), dialog.Parameter()}});
    CGetData saved;
    if (SendRequest(saved, update) && saved.Status == 1)
        platform::prompt().messageBox(this, QStringLiteral("参数设置成功,在重启程序后将启用"),
                                      QStringLiteral("提示"), platform::MB_OK);
}
