#include "reminders/CTransactionTip.h"

#include "admin/ReportList.h"
#include "controls/COwnerButton.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "reminders/CAutoParSet.h"
#include "reminders/RunCodeNode.h"
#include "reminders/core/ParameterDocument.h"
#include "data/ReplyRows.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor kDueColour(255, 0, 0);
const QColor kClearColour(0, 200, 0);
const QString kRunning = QStringLiteral("正在运行...");
const QString kSuspended = QStringLiteral("已被挂起");

struct ManagerButton {
    int id;
    const char16_t *caption;
    const char16_t *tip;
};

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

CTransactionTip::CTransactionTip(QWidget *frame, CDbConnection &connection, ReminderClock &clock,
                                 bool network)
    : QDialog(frame), m_engine(connection, clock, *this, network)
{
    setObjectName(QStringLiteral("CTransactionTip"));
    setWindowTitle(QStringLiteral("自动事务管理(定时或定量提醒功能的管理)"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_list = CreateReportList(this, QStringLiteral("1000"));
    SetReportColumns(m_list, {QStringLiteral("事务编号"), QStringLiteral("事务名称"), QStringLiteral("运行状态")},
                     {80, 150, 150});
    layout->addWidget(m_list);
    auto *buttons = new QGridLayout;
    int column = 0;
    for (const ManagerButton &entry : kManagerButtons) {
        auto *button = new COwnerButton(this);
        button->setObjectName(QString::number(entry.id));
        button->setText(QString::fromUtf16(entry.caption));
        button->SetFlat(false);
        button->SetTooltipText(QString::fromUtf16(entry.tip));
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
    if (frame)
        move(frame->geometry().center() - rect().center());
}

CTransactionTip::~CTransactionTip()
{
    StopAllTimers();
}

void CTransactionTip::FillList()
{
    for (const ArmedTransaction &transaction : m_engine.Transactions()) {
        if (transaction.TransactionType != AUTO_PROMPT)
            continue;
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::number(transaction.AutoID));
        item->setText(1, transaction.TransactionName);
        item->setText(2, kRunning);
        item->setData(0, Qt::UserRole, RowNormal);
    }
    if (m_engine.IsNetwork())
        for (int id = 1002; id <= 1005; ++id)
            if (auto *button = findChild<QWidget *>(QString::number(id)))
                button->setEnabled(false);
}

void CTransactionTip::StopAllTimers()
{
    m_engine.StopAll();
    m_list->clear();
}

int CTransactionTip::RowStateOf(int row) const
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void CTransactionTip::colourRow(QTreeWidgetItem *item, const QColor &colour)
{
    for (int column = 0; column < m_list->columnCount(); ++column)
        item->setForeground(column, colour);
}

void CTransactionTip::setRowState(QTreeWidgetItem *item, int state, const QString &text)
{
    item->setData(0, Qt::UserRole, state);
    if (!text.isEmpty())
        item->setText(2, text);
}

void CTransactionTip::ResetRowColors()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        colourRow(m_list->topLevelItem(row), kClearColour);
        setRowState(m_list->topLevelItem(row), RowNormal);
    }
}

bool CTransactionTip::MarkRowDue(int autoId)
{
    bool marked = false;
    const QString id = QString::number(autoId);
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        if (item->text(0) != id || item->data(0, Qt::UserRole).toInt() == RowSuspended)
            continue;
        colourRow(item, kDueColour);
        m_list->setCurrentItem(item);
        setRowState(item, RowDue);
        marked = true;
    }
    return marked;
}

void CTransactionTip::ClearRowMark(int autoId)
{
    const QString id = QString::number(autoId);
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        if (item->text(0) == id) {
            colourRow(item, kClearColour);
            setRowState(item, RowNormal);
            return;
        }
    }
}

void CTransactionTip::SendTip(int autoId, const QString &tip)
{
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

QTreeWidgetItem *CTransactionTip::selectedRow(bool warn)
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        return selected.first();
    if (warn)
        platform::prompt().messageBox(this, QStringLiteral("请先选择目标事务"), QString(), platform::MB_OK);
    return nullptr;
}

void CTransactionTip::OnViewSelected()
{
    QTreeWidgetItem *item = selectedRow(true);
    if (!item || item->data(0, Qt::UserRole).toInt() == RowSuspended)
        return;
    const int autoId = item->text(0).toInt();
    const ArmedTransaction *transaction = m_engine.Find(autoId);
    if (!transaction || transaction->RunCode.isEmpty())
        return;
    OpenReminderNode(mainWindow(), transaction->RunCode, GetParameterItems(autoId));
}

void CTransactionTip::OnSuspendSelected()
{
    QTreeWidgetItem *item = selectedRow(true);
    if (!item || m_engine.IsNetwork() || !m_engine.Suspend(item->text(0).toInt()))
        return;
    setRowState(item, RowSuspended, kSuspended);
    if (m_engine.RunningCount() == 0)
        PostMessage(mainWindow(), WM_ANIMATE, 0, 0);
}

void CTransactionTip::OnResumeSelected()
{
    QTreeWidgetItem *item = selectedRow(true);
    if (!item)
        return;
    if (!m_engine.IsNetwork()) {
        m_engine.Resume(item->text(0).toInt());
        setRowState(item, RowNormal, kRunning);
    }
    PostMessage(mainWindow(), WM_ANIMATE, 1, 0);
}

void CTransactionTip::OnSuspendAll()
{
    if (m_engine.IsNetwork())
        return;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        if (m_engine.Suspend(item->text(0).toInt()))
            setRowState(item, RowSuspended, kSuspended);
    }
    if (m_engine.RunningCount() <= 0)
        PostMessage(mainWindow(), WM_ANIMATE, 0, 0);
}

void CTransactionTip::OnResumeAll()
{
    if (m_engine.IsNetwork())
        return;
    QList<int> ids;
    for (const ArmedTransaction &transaction : m_engine.Transactions())
        if (transaction.TransactionType == AUTO_PROMPT)
            ids.append(transaction.AutoID);
    for (int autoId : ids) {
        m_engine.Resume(autoId);
        const QString id = QString::number(autoId);
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            if (m_list->topLevelItem(row)->text(0) == id) {
                setRowState(m_list->topLevelItem(row), RowNormal, kRunning);
                break;
            }
    }
    if (m_engine.RunningCount() >= 1)
        PostMessage(mainWindow(), WM_ANIMATE, 1, 0);
}

void CTransactionTip::OnParameters()
{
    QTreeWidgetItem *item = selectedRow(false);
    if (!item) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要设置参数的事务"), QStringLiteral("警告"),
                                      platform::MB_OK);
        return;
    }
    const QString id = item->text(0);
    CSendData query;
    query.Command = REQ_QUERY;
    query.Sql = QStringLiteral("select SQLText,Parameter from Auto where AutoID=%1")
                    .arg(QString::number(id.toInt()));
    CGetData reply;
    QList<ReplyRow> rows;
    if (!SendRequest(reply, query) || reply.Status != 1)
        return;
    ReadReplyRows(reply.DataXml, &rows);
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
