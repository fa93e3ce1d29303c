/*
 * Shows the rows of table Auto and sends an add, edit or delete as a request of its own, touching
 * the list only after that request succeeds. The list cells are the working copy: OnEdit rebuilds
 * the values from them instead of querying again. Cell 0 holds the AutoID and cells 1 to 9 follow
 * kAutoKeys, an order that Refill, store, writeRow and OnEdit all depend on. OK only closes the
 * dialog, and leaving it another way takes back nothing already stored.
 */
#include "reminders/CAutoTransaction.h"

#include "admin/ReportList.h"
#include "controls/COwnerButton.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "reminders/CTransactionSet.h"
#include "reminders/DialogParts.h"
#include "reminders/core/ParameterDocument.h"
#include "shell/OkCancelRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The stored columns in the order of the list's cells 1 to 9 and of the key document.
const char *const kAutoKeys[] = {"TRANSACTIONNAME", "TRANSACTIONTYPE", "TRANSACTIONTIP", "SQLTEXT",
                                 "PARAMETER",       "RUNCIRCLE",       "RUNCODE",        "STARTTIME",
                                 "POSTFILTER"};

// The order must match kAutoKeys entry for entry, because store pairs the two by index and a
// swapped pair would save a value under the wrong column. The type becomes decimal text here, and
// OnEdit turns it back into a number.
QStringList valueCells(const TransactionValues &values)
{
    return {values.TransactionName, QString::number(values.TransactionType), values.TransactionTip,
            values.SQLText,         values.Parameter,                        values.RunCircle,
            values.RunCode,         values.StartTime,                        values.PostFilter};
}

} // namespace

CAutoTransaction::CAutoTransaction(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAutoTransaction"));
    setWindowTitle(QStringLiteral("自动事务编辑"));
    auto *layout = new QVBoxLayout(this);
    m_list = CreateReportList(this, QStringLiteral("1000"));
    SetReportColumns(m_list, {QStringLiteral("ID"), QStringLiteral("事务名称"), QStringLiteral("事务类型"),
                              QStringLiteral("事务提示"), QStringLiteral("SQL语句"), QStringLiteral("事务参数"),
                              QStringLiteral("循环周期"), QStringLiteral("执行节点"), QStringLiteral("时间起点"),
                              QStringLiteral("投递条件")});
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    const QList<QPair<int, QString>> entries = {
        {1001, QStringLiteral("增加")}, {1002, QStringLiteral("编辑")}, {1003, QStringLiteral("删除")}};
    for (const auto &[id, caption] : entries) {
        auto *button = MakeDialogButton(this, id, caption, QString());
        buttons->addWidget(button);
        // The init capture copies the id into the lambda, since a structured binding cannot be
        // captured by its plain name before C++20.
        connect(button, &QAbstractButton::clicked, this, [this, id = id] {
            if (id == 1001)
                OnAdd();
            else if (id == 1002)
                OnEdit();
            else
                OnDelete();
        });
    }
    buttons->addStretch();
    const OkCancelRow row = MakeOkCancelRow(this);
    buttons->addLayout(row.layout);
    connect(row.ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);
    resize(860, 360);
    Refill();
}

int CAutoTransaction::DoModal()
{
    return platform::prompt().execDialog(this);
}

void CAutoTransaction::Refill()
{
    // The list is emptied before the request goes out, so a failed query leaves no rows rather
    // than outdated ones.
    m_list->clear();
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select * from Auto");
    CGetData reply;
    QList<ReplyRow> rows;
    if (!SendRequest(reply, request) || reply.Status != 1 || !ReadReplyRows(reply.DataXml, &rows))
        return;
    for (const ReplyRow &row : std::as_const(rows)) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, row.value(QStringLiteral("AUTOID")).text);
        // Key i lands in cell i + 1 because cell 0 is taken by the AutoID: SQLTEXT, at index 3,
        // goes to cell 4.
        for (int i = 0; i < 9; ++i)
            item->setText(i + 1, row.value(QLatin1String(kAutoKeys[i])).text);
    }
}

// The returned id doubles as the success flag, and both callers test it only for being empty. An
// insert has no id to send, so its new one is taken from reply.FileName; an update hands back the
// id it was given.
QString CAutoTransaction::store(int operation, const QString &autoId, const TransactionValues &values)
{
    ParameterValues items;
    const QStringList cells = valueCells(values);
    for (int i = 0; i < 9; ++i)
        items.append({QLatin1String(kAutoKeys[i]), cells[i]});
    CSendData request;
    request.Command = REQ_EDIT_AUTO;
    request.Param = operation;
    request.KeyValue = autoId;
    request.Contents = WriteKeyItems(QStringLiteral("CONTENTS"), items);
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return QString();
    return operation == 1 ? reply.FileName : autoId;
}

// Serves both a freshly created item and an edited one, writing the same values that store sent,
// so the list matches the stored row without another query.
void CAutoTransaction::writeRow(QTreeWidgetItem *item, const QString &autoId,
                                const TransactionValues &values)
{
    item->setText(0, autoId);
    const QStringList cells = valueCells(values);
    for (int i = 0; i < 9; ++i)
        item->setText(i + 1, cells[i]);
}

void CAutoTransaction::OnAdd()
{
    CTransactionSet dialog({}, this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const QString autoId = store(1, QString(), dialog.Values());
    // The item is created only once an id has come back, so a failed insert leaves the list as it
    // was.
    if (!autoId.isEmpty())
        writeRow(new QTreeWidgetItem(m_list), autoId, dialog.Values());
}

void CAutoTransaction::OnEdit()
{
    QTreeWidgetItem *item = m_list->currentItem();
    // An update is addressed by AutoID, so a row without one cannot be edited.
    if (!item || item->text(0).isEmpty())
        return;
    TransactionValues values;
    values.TransactionName = item->text(1);
    // toInt gives 0 for text that is not a number, so an empty type cell opens as type 0.
    values.TransactionType = item->text(2).toInt();
    values.TransactionTip = item->text(3);
    values.SQLText = item->text(4);
    values.Parameter = item->text(5);
    values.RunCircle = item->text(6);
    values.RunCode = item->text(7);
    values.StartTime = item->text(8);
    values.PostFilter = item->text(9);
    CTransactionSet dialog(values, this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const QString autoId = item->text(0);
    if (!store(2, autoId, dialog.Values()).isEmpty())
        writeRow(item, autoId, dialog.Values());
}

void CAutoTransaction::OnDelete()
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    if (platform::prompt().messageBox(this, QStringLiteral("您真的要删除当前事务吗?"), QStringLiteral("提示"),
                                      platform::MB_YESNO)
        != platform::IDYES)
        return;
    // Without an id there is nothing to address a request with, so the row is just taken off the
    // list.
    if (item->text(0).isEmpty()) {
        delete item;
        return;
    }
    CSendData request;
    request.Command = REQ_EDIT_AUTO;
    // Operation 0 deletes, beside 1 for insert and 2 for update in store.
    request.Param = 0;
    request.KeyValue = QString::number(item->text(0).toInt());
    CGetData reply;
    // Deleting a tree item also detaches it from its list, so no refill is needed.
    if (SendRequest(reply, request) && reply.Status == 1)
        delete item;
    else
        platform::prompt().messageBox(this, QStringLiteral("删除当前事务失败,您可以重试一次"),
                                      QStringLiteral("提示"), platform::MB_OK);
}
