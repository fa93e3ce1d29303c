/*
 * Shows a web page inside a designed window and carries calls both ways. Commands from the window
 * arrive in onDataChange, which opens another page or calls a script function; calls from the page
 * arrive in Exec, which fills the control's message list with the page's values and sends it to
 * the parent. Addresses stored by the designer are opened as they are, while those built from
 * values must first pass IsValueAddressAllowed.
 */
#include "controls/CObjectHtml.h"
#include "foundation/ParamFilling.h"

#include "controls/ControlContract.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"
#include "platform/Messages.h"
#include "foundation/ProcessFacts.h"
#include "platform/ProgramDir.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QPointer>

namespace {

// The value of the first "name=value" pair of a ";" list whose name is name; empty for none.
QString pairValue(const QString &list, const QString &name)
{
    // Names must match exactly, spaces included. Only the first "=" splits a pair, so "a=1;b=x=2"
    // gives "x=2" for b.
    for (const QString &pair : list.split(u';')) {
        const qsizetype equals = pair.indexOf(u'=');
        if ((equals < 0 ? pair : pair.left(equals)) == name)
            return equals < 0 ? QString() : pair.mid(equals + 1);
    }
    return QString();
}


} // namespace

CObjectHtml::CObjectHtml(QWidget *parent)
    : HostedPageView(parent)
{
}

bool CObjectHtml::CreateCtrl(const QRect &rect, QWidget *parent)
{
    HostedPageOptions options;
    options.scrollBars = ScrollBars != 0;
    options.withExec = true;
    // A designer's local page may use scripts and pictures from web servers.
    options.remoteResources = true;
    if (!CreatePageWindow(rect, parent, options, Hidden != 1))
        return false;
    if (HostedPage *page = Page()) {
        QPointer<CObjectHtml> self(this);
        // The callback is set before the first navigation, so that a page calling out while it
        // loads finds it. The QPointer makes it answer false once the control is gone.
        page->Exec = [self](const QString &text) { return self ? self->Exec(text) : false; };
    }
    if (!HtmlFile.isEmpty())
        NavigatePage(HtmlFile);
    return true;
}

QUrl CObjectHtml::PageAddress(const QString &page)
{
    // The prefix test also covers https, in any letter case; whatever matches neither test is
    // taken as relative to the program folder.
    if (page.left(4).toLower() == QLatin1String("http"))
        return QUrl(page);
    // A drive path, and here also a path from the root ("/"), is absolute.
    if (page.indexOf(QStringLiteral(":\\")) > 0 || page.startsWith(u'/'))
        return QUrl::fromLocalFile(page);
    return QUrl::fromLocalFile(g_process.ProgramDir + NativePath(page));
}

void CObjectHtml::NavigatePage(const QString &page)
{
    NavigateTo(PageAddress(page));
}

bool CObjectHtml::IsValueAddressAllowed(const QUrl &address)
{
    if (!address.isLocalFile()) {
        const QString scheme = address.scheme().toLower();
        return scheme == QLatin1String("http") || scheme == QLatin1String("https");
    }
    // cleanPath resolves ".." before the comparison: with the program folder "/app", the path
    // "/app/../etc/x" becomes "/etc/x" and is refused. The added "/" keeps a neighbour such as
    // "/app2/x" from matching. An empty program folder allows no local file.
    const QString folder = QDir::cleanPath(g_process.ProgramDir);
    return !folder.isEmpty() && QDir::cleanPath(address.toLocalFile()).startsWith(folder + u'/');
}

void CObjectHtml::NavigateValuePage(const QString &page)
{
    const QUrl address = PageAddress(page);
    if (!IsValueAddressAllowed(address)) {
        platform::prompt().messageBox(
            this, QStringLiteral("页面地址 %1 不能打开:只能打开网址或程序目录下的页面。").arg(page),
            QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    NavigateTo(address, false);
}

bool CObjectHtml::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CObjectHtml::onDataChange) || HostedPageView::event(e);
}

LRESULT CObjectHtml::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleCommonCommand(this, code))
        return 1;
    switch (code) {
    case MT_RUN_HTML_FUNCTION:
        runHtmlFunction(args);
        return 1;
    case MT_UPDATE_URL:
        if (!args || args->Value.isEmpty())
            return 0;
        // Only the address as the designer stored it makes the page the control's own.
        if (args->FromValues)
            NavigateValuePage(args->Value);
        else
            NavigatePage(args->Value);
        return 1;
    default:
        return 0;
    }
}

void CObjectHtml::runHtmlFunction(MessageArgs *args)
{
    if (!args)
        return;
    const QString value = args->Value;
    // The name ends at the first "(" and must not be empty. A value of another form is left
    // unchanged and nothing is called.
    const qsizetype open = value.indexOf(u'(');
    if (open < 1 || !value.endsWith(u')'))
        return;
    const QString name = value.left(open);
    // Only a plain function name is called; the value cannot become script of its own.
    if (!IsScriptIdentifier(name)) {
        // Cleared so that the sender, which reads the result from Value, does not take the call
        // text for an answer.
        args->Value.clear();
        return;
    }
    // Everything between the first "(" and the final ")" is passed as one argument, commas
    // included. For "show(12)" the size is 8 and open is 4, so two characters from position 5 give
    // "12".
    const QString argument = value.mid(open + 1, value.size() - open - 2);
    args->Value = CallScriptFunction(name, argument, true);
}

bool CObjectHtml::Exec(const QString &text)
{
    int entry = -1;
    QString pairs = text;
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0) {
        // Entries count from 1: "2@a=1;b=2" runs only the second item, with the pairs "a=1;b=2".
        // Without "@" all items are considered. A prefix that is no number reads as 0 and matches
        // no item.
        entry = text.left(at).toInt();
        pairs = text.mid(at + 1);
    }
    QList<XmlItem> items;
    if (MessageQueue.isEmpty() || !ReadXmlItems(MessageQueue, &items))
        return true;
    QPointer<CObjectHtml> self(this);
    for (int i = 0; i < items.size(); ++i) {
        if (entry >= 0 && i + 1 != entry)
            continue;
        const XmlItem &item = items.at(i);
        const int sendCondition = item.intAttribute(QStringLiteral("SENDCON"));
        const int messageType = item.intAttribute(QStringLiteral("MESSAGETYPE"));
        MessageArgs command;
        command.Target = item.attribute(QStringLiteral("ACCEPT"));
        const QString stored = item.attribute(QStringLiteral("MESSAGEPAR"));
        // The page's values go in in one pass over the designer's texts: into the parameter as
        // the receiver reads it, into the condition as values bound in its scope.
        const ReferenceLookup pageValue = [&pairs](const QString &name) -> std::optional<QString> {
            // A name the page did not send gives empty text, not nullopt, so it does not count as
            // missing.
            return pairValue(pairs, name);
        };
        const FilledText parameter = FillMessageParameter(stored, messageType, pageValue);
        command.Value = parameter.text;
        command.FromValues = parameter.fromValues;
        const FilledText condition = FillDesignerText(item.text, pageValue, ParamLiteral::Script, true);
        // The condition is checked even when sendCondition is 0. One text that cannot be filled
        // ends the whole list, but items sent before it stay sent.
        if (!condition.ok() || condition.markerLeft || !parameter.refusal.isEmpty()) {
            const QString reason = !parameter.refusal.isEmpty() ? parameter.refusal
                : condition.refusal.isEmpty() ? item.text
                                              : condition.refusal;
            platform::prompt().messageBox(
                this, QStringLiteral("参数不全,JS命令无法执行.\r\nJS语句:\r\n%1").arg(reason),
                QStringLiteral("警告"), platform::MB_OK);
            return false;
        }
        bool send = sendCondition == 0;
        // The message goes out when "the result is 0" and "the condition is 2" agree: a result of
        // "0" sends under 2, any other result under 1. Other send conditions leave send false.
        if (sendCondition == 1 || sendCondition == 2)
            send = (EvalFilledJavaScript(condition.text, condition.bindings) == QLatin1String("0")) == (sendCondition == 2);
        if (send)
            SendMessage(parentWidget(), WM_SENDTOWND, WPARAM(messageType), LPARAM(&command));
        // The message may have closed the window and destroyed this control, so the check comes
        // before the next item and the return touches no member.
        if (MessageQueueStopped(self))
            return true;
        if (entry >= 0)
            break;
    }
    return true;
}

bool IsScriptIdentifier(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    // Letters and digits of any script pass, but a dot, space, quote or bracket does not, so "a.b"
    // is refused.
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'$')
            return false;
    return true;
}
