#include "controls/CWBButton.h"

#include "controls/ControlContract.h"
#include "controls/ParameterWindow.h"
#include "controls/SaveTexts.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/CSerialFont.h"
#include "data/KeyValueItems.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "foundation/ActionTips.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QXmlStreamReader>

namespace {

constexpr int kHoverCursor = 3010;

// The child elements of the root of a values document, in order: name and text.
QList<QPair<QString, QString>> valueElements(const QString &document)
{
    QList<QPair<QString, QString>> out;
    QXmlStreamReader reader(document);
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2) {
                const QString name = reader.name().toString();
                out.append({name, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
                --depth;
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return out;
}

} // namespace

CWBButton::CWBButton(QWidget *parent)
    : COwnerButton(parent)
{
}

bool CWBButton::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    m_nControlId = NewControlId();
    setParent(parent);
    setGeometry(rect);
    setText(m_strCaption);
    setFont(FontFromSerialFont(m_Font));
    SetButtonCursor(kHoverCursor, true);
    setVisible(m_nHidden != 1);
    return true;
}

bool CWBButton::CreateVisible(const QRect &rect, QWidget *parent)
{
    const int hidden = m_nHidden;
    m_nHidden = 0;
    const bool created = CreateCtrl(rect, parent);
    m_nHidden = hidden;
    return created;
}

void CWBButton::ApplyAppearance()
{
    setText(m_strCaption);
    SetFlat(m_nButtonType == 1);
    if (m_nIconPos >= 0 && m_nIconPos <= 2)
        SetAlign(m_nIconPos);
    SetTooltipText(m_strHoverTip, true);
}

void CWBButton::tip(const QString &text)
{
    if (!text.isEmpty())
        platform::prompt().messageBox(parentWidget(), text, QStringLiteral("提示"), platform::MB_OK);
}

void CWBButton::mousePressEvent(QMouseEvent *e)
{
    COwnerButton::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    clearHover();
    RunClick();
}

void CWBButton::RunClick()
{
    QPointer<CWBButton> alive(this);
    QWidget *panel = parentWidget();
    if (!RunActionTips(m_strPreChecks, panel) || !alive)
        return;
    if (m_strSql.isEmpty()) {
        RunMessageList(true);
        return;
    }
    // The values of the designer's "?name" references travel beside the statement as written;
    // the data service puts them in as literals in one pass with the built-ins, so a value is
    // never read as SQL, a reference or a built-in.
    QList<QPair<QString, QString>> values;
    if (m_strParamWindow.isEmpty())
        values = valuesFromWindow(panel);
    else if (!valuesFromParameterWindow(&values))
        return;
    if (!alive)
        return;
    NamedValues named;
    for (const auto &[name, value] : std::as_const(values))
        named.insert(name, value);
    if (!UnfilledReferences(m_strSql, {named.lookup(), {}, {}}, ParamLiteral::Sql).isEmpty()) {
        platform::prompt().messageBox(panel, QStringLiteral("参数替换不全,命令执行退出"),
                                      QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    CSendData request;
    request.Sql = m_strSql;
    request.Contents = KeyValueDocument(values);
    request.PageSize = 1;
    if (ReadOnlyWindow)
        MarkFromReadOnlyWindow(request);
    const bool async = !m_strAsync.isEmpty() && m_strAsync != QStringLiteral("否");
    request.Command = async ? REQ_EXECUTE_COUNT : REQ_EXECUTE_SQL;
    // Both kinds write: over the network each waits as 执行SQL does (the waiting window with 取消,
    // no other input meanwhile), so one click gives one outcome and none comes to a closed window.
    CGetData reply;
    const bool sent = SendWriteRequest(reply, request) != 0;
    if (!alive)
        return;
    // The reply was lost, or the wait ended, after the statement went to the server: the box
    // said that its outcome is unknown, and neither the success nor the failure list runs. A
    // wait ended before anything went has no outcome to act on either.
    if (!sent || reply.OutcomeUnknown)
        return;
    const bool success = reply.Status == 1;
    // An asynchronous command shows no tip; a failure's reason was shown in the box. A change
    // that changed no record is not told as done: the designer's tip would claim one.
    if (!async && success && reply.RecordCount == 0 && !m_strSuccessTip.isEmpty())
        tip(NothingChangedText(m_strSuccessTip));
    else if (!async)
        tip(success ? m_strSuccessTip : m_strFailureTip);
    if (alive)
        RunMessageList(success);
}

QList<QPair<QString, QString>> CWBButton::valuesFromWindow(QWidget *panel)
{
    QPointer<QWidget> window(panel);
    return AskReferenceValues(m_strSql, [&window](const QString &name) -> std::optional<QString> {
        bool answered = false;
        const QString value = window ? AskWindowValue(window, name, &answered) : QString();
        return answered ? std::optional<QString>(value) : std::nullopt;
    });
}

bool CWBButton::valuesFromParameterWindow(QList<QPair<QString, QString>> *values)
{
    QString names = ExtractParamNames(m_strSql);
    if (names.isEmpty())
        return true;
    const qsizetype dash = m_strParamWindow.indexOf(u'-');
    const int modelId = dash < 0 ? 0 : m_strParamWindow.mid(dash + 1).toInt();
    QString document;
    if (!OpenParameterWindow(modelId, &document))
        return false;
    const QList<QPair<QString, QString>> elements = valueElements(document);
    // Each name is sought forward from the element found for the previous name.
    qsizetype from = 0;
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        for (qsizetype i = from; i < elements.size(); ++i) {
            if (elements[i].first.compare(name, Qt::CaseInsensitive) == 0) {
                values->append({name, elements[i].second});
                from = i;
                break;
            }
        }
    }
    return true;
}

void CWBButton::RunMessageList(bool success)
{
    QList<XmlItem> items;
    if (m_strMessages.isEmpty() || !ReadXmlItems(m_strMessages, &items))
        return;
    QPointer<CWBButton> alive(this);
    QPointer<QWidget> panel = parentWidget();
    for (const XmlItem &item : items) {
        // A command may have closed the panel; the next entries would reach the one after it.
        if (!alive || !panel || MessageQueueStopped(this))
            return;
        const int condition = item.intAttribute(QStringLiteral("SENDCON"));
        const int type = item.intAttribute(QStringLiteral("MESSAGETYPE"));
        // One pass over the designer's parameter: a value naming another control stays the value.
        const FilledText parameter = FillMessageParameter(
            item.text, type, [&panel](const QString &name) -> std::optional<QString> {
                bool answered = false;
                const QString value = AskWindowValue(panel, name, &answered);
                return answered ? std::optional<QString>(value) : std::nullopt;
            });
        if (!parameter.refusal.isEmpty()) {
            tip(parameter.refusal);
            return;
        }
        const bool send = condition == 0 || (condition == 1 && success)
            || (condition == 2 && !success);
        if (!send || !panel)
            return;
        MessageArgs args;
        args.Target = item.attribute(QStringLiteral("ACCEPT"));
        args.Value = parameter.text;
        args.FromValues = parameter.fromValues;
        if (SendMessage(panel, WM_SENDTOWND, WPARAM(type), LPARAM(&args)) == 0)
            return;
    }
}

bool CWBButton::event(QEvent *e)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m)
        return COwnerButton::event(e);
    if (m->message() == WM_DATACHANGE)
        m->result = onDataChange(int(m->wParam), m->lParam);
    else
        return COwnerButton::event(e);
    return true;
}

LRESULT CWBButton::onDataChange(int code, LPARAM lParam)
{
    switch (code) {
    case MT_SHOW:
    case MT_HIDE:
    case MT_ENABLE:
    case MT_DISABLE:
        HandleCommonCommand(this, code);
        return 1;
    case MT_GET_VALUE: {
        // The panel answers for the button; a question that comes back here (the button's own
        // name) is not passed round again.
        if (m_bForwarding)
            return 1;
        m_bForwarding = true;
        QPointer<CWBButton> alive(this);
        SendMessage(parentWidget(), WM_SENDTOWND, MT_GET_VALUE, lParam);
        if (alive)
            m_bForwarding = false;
        return 1;
    }
    case MT_CLICK: {
        // A button a right hid or disabled is not pressed for anyone (the sender's list stops).
        if (BarredByRight(this))
            return 0;
        // Pressed through posted mouse messages: the click runs after the sender has returned.
        const QPointF at(1, 1);
        QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                          mapToGlobal(at), Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                          mapToGlobal(at), Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
        return 1;
    }
    default:
        return 0;
    }
}
