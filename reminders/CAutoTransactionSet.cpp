/*
 * Assigns automatic transactions to a group or department by copying rows from the list on the
 * left to the one on the right. The left list is queried from table Auto, the right one is parsed
 * from the document passed in. Nothing is stored here: OnOK writes the right list into m_autoSet,
 * and EditDepartmentTransactions passes that back to its caller.
 */
#include "reminders/CAutoTransactionSet.h"

#include "admin/ReportList.h"
#include "controls/COwnerButton.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/XmlItems.h"
#include "platform/Prompt.h"
#include "reminders/DialogParts.h"
#include "shell/OkCancelRow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

QTreeWidget *transactionList(QWidget *parent, const QString &id)
{
    QTreeWidget *list = CreateReportList(parent, id);
    SetReportColumns(list, {QStringLiteral("事务编号"), QStringLiteral("事务名称")}, {70, 90});
    return list;
}

} // namespace

CAutoTransactionSet::CAutoTransactionSet(const QString &autoSet, QWidget *parent)
    : QDialog(parent), m_autoSet(autoSet)
{
    setObjectName(QStringLiteral("CAutoTransactionSet"));
    setWindowTitle(QStringLiteral("自动事务分配"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_available = transactionList(this, QStringLiteral("1000"));
    m_assigned = transactionList(this, QStringLiteral("1001"));
    auto *assign = MakeDialogButton(this, 1002, QStringLiteral(">>"),
                                    QStringLiteral("将左表中选中的自动提醒事务赋给当前用户组或部门,此部门中的所有成员将会接收到此事务的提醒"));
    auto *remove = MakeDialogButton(this, 1003, QStringLiteral("<<"),
                                    QStringLiteral("将右表中选中的自动提醒事务从当前用户组或部门中移除,此部门中的所有成员将不会再接收到此事务的提醒"));
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(assign);
    middle->addWidget(remove);
    middle->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("当前活动事务"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("当前用户组可获得事务"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_assigned, 1, 2);
    layout->addLayout(grid);
    const OkCancelRow row = MakeOkCancelRow(this);
    layout->addLayout(row.layout);
    connect(assign, &QAbstractButton::clicked, this, &CAutoTransactionSet::OnAssign);
    connect(remove, &QAbstractButton::clicked, this, &CAutoTransactionSet::OnRemove);
    connect(row.ok, &QPushButton::clicked, this, &CAutoTransactionSet::OnOK);

    CSendData request;
    request.Command = REQ_QUERY;
    // Only transactions of type 0 are offered. The right list is not filtered this way, so it can
    // show an entry that is absent on the left.
    request.Sql = QStringLiteral("select * from Auto where TransactionType=0");
    CGetData reply;
    QList<ReplyRow> rows;
    // A failed query just leaves the left list empty; the assigned rows are still loaded below, so
    // pressing OK keeps them.
    if (SendRequest(reply, request) && reply.Status == 1 && ReadReplyRows(reply.DataXml, &rows))
        for (const ReplyRow &found : std::as_const(rows))
            new QTreeWidgetItem(m_available, {found.value(QStringLiteral("AUTOID")).text,
                                              found.value(QStringLiteral("TRANSACTIONNAME")).text});
    // The names shown come from the document, not from Auto, so a transaction renamed since then
    // keeps its earlier name here and in what OnOK writes.
    QList<XmlItem> items;
    ReadXmlItems(autoSet, &items);
    for (const XmlItem &item : std::as_const(items))
        new QTreeWidgetItem(m_assigned, {item.attribute(QStringLiteral("AUTOID")), item.text});
}

int CAutoTransactionSet::DoModal()
{
    return platform::prompt().execDialog(this);
}

void CAutoTransactionSet::OnAssign()
{
    // The row is copied, not moved, so it stays available on the left.
    if (QTreeWidgetItem *item = m_available->currentItem())
        new QTreeWidgetItem(m_assigned, {item->text(0), item->text(1)});
}

void CAutoTransactionSet::OnRemove()
{
    // With no current row the pointer is null, and deleting null does nothing.
    delete m_assigned->currentItem();
}

void CAutoTransactionSet::OnOK()
{
    // Cleared first because the writer appends to the string. With no rows it stays empty, so
    // assigning nothing yields an empty string rather than an empty CONTENTS element.
    m_autoSet.clear();
    if (m_assigned->topLevelItemCount() > 0) {
        QXmlStreamWriter writer(&m_autoSet);
        writer.writeStartElement(QStringLiteral("CONTENTS"));
        for (int row = 0; row < m_assigned->topLevelItemCount(); ++row) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            // A row with cells 7 and Stock becomes an ITEM whose AUTOID is 7 and whose text is
            // Stock, the shape the constructor reads back.
            writer.writeAttribute(QStringLiteral("AUTOID"), m_assigned->topLevelItem(row)->text(0));
            WriteXmlText(writer, m_assigned->topLevelItem(row)->text(1));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    accept();
}

// autoSet presets the right list and is overwritten only on OK, so cancelling leaves the caller's
// string untouched. True means OK was pressed, not that the assignment differs.
bool EditDepartmentTransactions(QWidget *parent, QString &autoSet)
{
    CAutoTransactionSet dialog(autoSet, parent);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    autoSet = dialog.AutoSet();
    return true;
}
