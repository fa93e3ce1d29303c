/*
 * Sends text messages by hand and looks after the list of those that failed. Requests take two
 * ways to the same onReply: the list is posted without waiting and its reply comes back through
 * event(), while the writing requests go through send(), which waits and hands the reply on
 * directly. The tag given with a request tells onReply which action it answers. The rows in m_list
 * carry their server id in a hidden first column, which a delete sends as its key.
 */
#include "reminders/CSMSDialog.h"

#include "admin/ReportList.h"
#include "data/CDataGateway.h"
#include "controls/COwnerButton.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/SmsOutbox.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "reminders/DialogParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

struct CentreButton {
    int id;
    const char16_t *caption;
    const char16_t *tip;
};

// The buttons appear in this order. The ids are matched in the constructor's switch, where 1004 is
// the default case, so an entry added here without its own case would start the service.
const CentreButton kCentreButtons[] = {
    {1001, u"删除选中信息", u"删除上表中选中的发送失败的短信"},
    {1002, u"重发失败短信", u"重新按上表补发短信"},
    {1003, u"清空待发列表", u"把上表中所有发送失败的短信全部清空"},
    {1004, u"启动短信平台", u"启动短信发送平台程序"},
};

// Adding content to the box's layout makes the box its parent, so a widget created with the dialog
// as parent ends up owned by its group.
QGroupBox *group(QWidget *parent, const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

} // namespace

CSMSDialog::CSMSDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSMSDialog"));
    setWindowTitle(QStringLiteral("短信中心"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_numbers = new QPlainTextEdit(this);
    m_numbers->setObjectName(QStringLiteral("1019"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("1020"));
    top->addWidget(group(this, QStringLiteral("接收手机号码,多个用,号分开"), m_numbers));
    top->addWidget(group(this, QStringLiteral("短信内容"), m_text));
    auto *send = MakeDialogButton(this, 1, QStringLiteral("开始发送"),
                              QStringLiteral("按手机号码逐个发送短信内容，手机号码以逗号分隔。发送失败的短信将会在发送失败列表中显示"));
    connect(send, &QAbstractButton::clicked, this, &CSMSDialog::OnSend);
    top->addWidget(send, 0, Qt::AlignBottom);
    layout->addLayout(top);

    m_list = CreateReportList(this, QStringLiteral("1000"));
    SetReportColumns(m_list, {QStringLiteral("ID"), QStringLiteral("接收号码"), QStringLiteral("短信内容"),
                              QStringLiteral("发送时间"), QStringLiteral("失败原因")},
                     {0, 100, 180, 130, 130});
    // Hidden but still filled: OnDeleteSelected reads the id from this column.
    m_list->setColumnHidden(0, true);
    layout->addWidget(group(this, QStringLiteral("发送失败列表"), m_list));
    auto *buttons = new QHBoxLayout;
    for (const CentreButton &entry : kCentreButtons) {
        auto *button = MakeDialogButton(this, entry.id, QString::fromUtf16(entry.caption),
                                    QString::fromUtf16(entry.tip));
        buttons->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, id = entry.id] {
            switch (id) {
            case 1001: OnDeleteSelected(); break;
            case 1002: OnResend(); break;
            case 1003: OnClearQueue(); break;
            default: OnStartService(); break;
            }
        });
    }
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("短信发送需要短信猫的支持,无短信猫的用户可以与软件供应商联系。"), this));
    resize(620, 460);
    // Comes last because the reply fills m_list, which must exist by then. The dialog can open
    // before the rows arrive.
    post(TagList, REQ_LIST_FAILED_SMS);
}

int CSMSDialog::DoModal()
{
    return platform::prompt().execDialog(this);
}

void CSMSDialog::say(const QString &text)
{
    platform::prompt().messageBox(this, text, QString(), platform::MB_OK);
}

void CSMSDialog::post(int tag, int command, const QString &keyValue)
{
    CSendData request;
    request.Command = command;
    request.KeyValue = keyValue;
    // Reading the list changes nothing on the server, so it need not hold up the dialog; every
    // other tag waits in send().
    if (tag == TagList) {
        PostRequest(tag, request, this);
        return;
    }
    send(tag, request);
}

void CSMSDialog::send(int tag, CSendData &request)
{
    // It writes: over the network it waits as a save does (the waiting window with 取消), and the
    // dialog tells the one outcome.
    CGetData reply;
    if (SendWriteRequest(reply, request, FailureBox::NotShown))
        onReply(tag, reply);
}

void CSMSDialog::OnSend()
{
    const QString numbers = m_numbers->toPlainText();
    const QString text = m_text->toPlainText();
    // Only empty boxes are refused. The numbers are not split or checked here and go out as one
    // text, just as typed.
    if (numbers.isEmpty())
        return say(QStringLiteral("请填写接收方的手机号码"));
    if (text.isEmpty())
        return say(QStringLiteral("请填写短信内容"));
    CSendData request;
    request.Command = REQ_SEND_SMS;
    // The request has no fields of its own for a message: CtrlName carries the numbers and
    // TableName the text.
    request.CtrlName = numbers;
    request.TableName = text;
    send(TagSend, request);
}

void CSMSDialog::OnDeleteSelected()
{
    QTreeWidgetItem *item = m_list->currentItem();
    // Without a current row, or with a row that has no id, there is no key to send.
    if (!item || item->text(0).isEmpty())
        return;
    post(TagDelete, REQ_DELETE_FAILED_SMS, item->text(0));
}

void CSMSDialog::OnResend()
{
    post(TagResend, REQ_RESEND_FAILED_SMS);
    m_list->clear();
}

void CSMSDialog::OnClearQueue()
{
    post(TagClear, REQ_CLEAR_SMS_OUTBOX);
}

void CSMSDialog::OnStartService()
{
    // In the network setting the modem service runs beside the server.
    if (g_nNetSign == 1)
        return say(QStringLiteral("网络版的短信中心在服务器上,不能在客户端启动短信平台"));
    // Stand-alone: the program's own data service, whose sends start the same way.
    CDataGateway *gateway = RequestGateway();
    // A successful start says nothing; the error text is shown only when the call returns false.
    QString error;
    if (gateway && !EnsureSmsServerRunning(gateway->DataService(), &error))
        say(error);
}

bool CSMSDialog::event(QEvent *event)
{
    // A reply event is used up here. Anything else must go on to QDialog::event, or the dialog
    // would lose its ordinary event handling.
    return HandleSocketReply(event, [this](int tag, const CGetData &reply) { onReply(tag, reply); })
        || QDialog::event(event);
}

void CSMSDialog::onReply(int tag, const CGetData &reply)
{
    // The server may have done it: neither done nor failed is said.
    if (reply.OutcomeUnknown) {
        say(OutcomeUnknownText(reply.Message));
        return;
    }
    if (tag == TagSend) {
        // A send that failed says so, also when the reply brings no reason (a lost connection).
        if (reply.Status == 1)
            say(QStringLiteral("短信已推送到短信猫发送队列"));
        else
            say(reply.Message.isEmpty() ? QStringLiteral("短信未能推送到发送队列") : reply.Message);
        return;
    }
    // For the other tags success is silent, and a failure is told only when it brings a reason.
    if (reply.Status == 0 && !reply.Message.isEmpty())
        say(reply.Message);
    if (tag == TagList) {
        // Rows are appended without clearing first, which gives no duplicates because the list is
        // requested once, by the constructor. Unreadable data simply adds no rows.
        QList<ReplyRow> rows;
        ReadReplyRows(reply.DataXml, &rows);
        for (const ReplyRow &row : std::as_const(rows))
            new QTreeWidgetItem(m_list, {row.value(QStringLiteral("ID")).text, row.value(QStringLiteral("MBNO")).text,
                                         row.value(QStringLiteral("MSG")).text,
                                         row.value(QStringLiteral("SENDTIME")).text,
                                         row.value(QStringLiteral("BAD_WHY")).text});
    } else if (tag == TagDelete && reply.Status == 1) {
        // The row goes only once the server reports the delete as done, and it is the row current
        // at that moment.
        delete m_list->currentItem();
    }
}
