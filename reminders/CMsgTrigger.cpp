/*
 * Shows the message rules stored for one window and control, and sends each change to the server
 * as it is made. The constructor queries the rows; OnAdd and OnEdit take a rule from CMsgSet, and
 * OnDelete takes only the id of the current row. All three go through post, which waits for the
 * reply and calls onReply to change the list only when the status is 1. The list is the only copy
 * of the rules held here, so edit and delete read their values back from its cells.
 */
#include "reminders/CMsgTrigger.h"

#include "admin/ReportList.h"
#include "controls/COwnerButton.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "reminders/CMsgSet.h"
#include "reminders/DialogParts.h"
#include "reminders/core/ParameterDocument.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

CMsgTrigger::CMsgTrigger(int windowId, const QString &controlName, const QString &tableName,
                         QWidget *parent, const QString &statement)
    : QDialog(parent), m_windowId(windowId), m_controlName(controlName), m_tableName(tableName),
      m_statement(statement)
{
    setObjectName(QStringLiteral("CMsgTrigger"));
    setWindowTitle(QStringLiteral("短信触发器"));
    auto *layout = new QVBoxLayout(this);
    m_list = CreateReportList(this, QStringLiteral("1000"));
    SetReportColumns(m_list, {QStringLiteral("编号"), QStringLiteral("触发时刻"), QStringLiteral("号码字段"),
                              QStringLiteral("消息内容")},
                     {60, 100, 100, 100});
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    const QList<QPair<int, QString>> entries = {{1001, QStringLiteral("增加")}, {1002, QStringLiteral("编辑")},
                                                {1003, QStringLiteral("删除")}, {1004, QStringLiteral("确定")},
                                                {1005, QStringLiteral("取消")}};
    for (const auto &[id, caption] : entries) {
        auto *button = MakeDialogButton(this, id, caption, QString());
        buttons->addWidget(button);
        // 确定 and 取消 only close the dialog with a different result; changes already sent are not
        // undone by 取消.
        connect(button, &QAbstractButton::clicked, this, [this, id = id] {
            switch (id) {
            case 1001: OnAdd(); break;
            case 1002: OnEdit(); break;
            case 1003: OnDelete(); break;
            case 1004: accept(); break;
            default: reject(); break;
            }
        });
    }
    layout->addLayout(buttons);
    resize(420, 300);

    // The control's name goes into the select as a literal.
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select * from Msg where ID=%1 and CtrlName=%2")
                      .arg(m_windowId)
                      .arg(SqlStringLiteral(m_controlName));
    CGetData reply;
    QList<ReplyRow> rows;
    // The list stays empty when the request fails, its status is not 1 or its rows cannot be read.
    // The second column holds the moment's code, such as "5", not its text; OnEdit relies on that.
    if (SendRequest(reply, request) && reply.Status == 1 && ReadReplyRows(reply.DataXml, &rows))
        for (const ReplyRow &row : std::as_const(rows))
            new QTreeWidgetItem(m_list, {row.value(QStringLiteral("AUTOID")).text, row.value(QStringLiteral("STIME")).text,
                                         row.value(QStringLiteral("PHONEFIELD")).text,
                                         row.value(QStringLiteral("CONTENT")).text});
}

int CMsgTrigger::DoModal()
{
    return platform::prompt().execDialog(this);
}

// The operation is 1 for add, 2 for edit and 0 for delete. An add has no id yet, so its autoId is
// empty; the other two name the rule by it.
void CMsgTrigger::post(int tag, int operation, const QString &autoId, const QString &moment,
                       const QString &phoneField, const QString &content)
{
    CSendData request;
    request.Command = REQ_EDIT_MSG;
    request.Param = operation;
    request.KeyValue = autoId;
    if (operation == 2)
        request.KeyField = QString::number(m_windowId);
    // A delete needs only the key, so the rule's fields are left out of the request.
    if (operation != 0)
        request.Contents = WriteKeyItems(QStringLiteral("CONTENTS"),
                                         {{QStringLiteral("ID"), QString::number(m_windowId)},
                                          {QStringLiteral("CtrlName"), m_controlName},
                                          {QStringLiteral("STime"), moment},
                                          {QStringLiteral("PhoneField"), phoneField},
                                          {QStringLiteral("Content"), content}});
    // It writes: over the network it waits as a save does (the waiting window with 取消); a
    // failure, a lost reply or a wait ended once the rule had gone is told in the box.
    CGetData reply;
    if (SendWriteRequest(reply, request) && reply.Status == 1)
        onReply(tag, reply);
}

void CMsgTrigger::OnAdd()
{
    // The empty moment leaves the box without a selection, so the code sent is empty unless the
    // user picks one.
    CMsgSet dialog(m_tableName, QString(), QString(), QString(), this, m_statement);
    if (dialog.DoModal() == QDialog::Accepted)
        post(TagAdd, 1, QString(), dialog.MomentCode(), dialog.PhoneField(), dialog.Content());
}

void CMsgTrigger::OnEdit()
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // The cell's code must become text first, since CMsgSet finds the moment by its text: "6"
    // becomes 更新后, and MomentCode gives "6" back. An unknown code selects nothing.
    CMsgSet dialog(m_tableName, CMsgSet::MomentText(item->text(1)), item->text(2), item->text(3), this,
                   m_statement);
    if (dialog.DoModal() == QDialog::Accepted)
        post(TagEdit, 2, item->text(0), dialog.MomentCode(), dialog.PhoneField(), dialog.Content());
}

void CMsgTrigger::OnDelete()
{
    if (QTreeWidgetItem *item = m_list->currentItem())
        post(TagDelete, 0, item->text(0), QString(), QString(), QString());
}

void CMsgTrigger::onReply(int tag, const CGetData &reply)
{
    if (tag == TagDelete) {
        // Deleting the item also takes it out of the tree. This, like the edit below, counts on
        // the current row still being the one whose id was sent.
        delete m_list->currentItem();
        return;
    }
    QList<ReplyRow> rows;
    if (!ReadReplyRows(reply.DataXml, &rows) || rows.isEmpty())
        return;
    const ReplyRow &row = rows.first();
    // The cells come from the row in the reply, not from what was typed. They leave out the id:
    // for an add it is taken from the reply's FileName.
    const QStringList cells = {row.value(QStringLiteral("STIME")).text, row.value(QStringLiteral("PHONEFIELD")).text,
                               row.value(QStringLiteral("CONTENT")).text};
    if (tag == TagAdd) {
        new QTreeWidgetItem(m_list, QStringList{reply.FileName} + cells);
    } else if (tag == TagEdit) {
        if (QTreeWidgetItem *item = m_list->currentItem())
            for (int i = 0; i < 3; ++i)
                item->setText(i + 1, cells[i]);
    }
}

void EditMessageRules(QWidget *parent, int windowId, const QString &controlName, const QString &tableName,
                      const QString &statement)
{
    CMsgTrigger dialog(windowId, controlName, tableName, parent, statement);
    // The dialog's result can be dropped, as every change was sent while it was open.
    dialog.DoModal();
}
