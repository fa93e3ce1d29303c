/*
 * Shows a caption or a single value, and leads each new value through SetValueText, which displays
 * it, makes room for a long number and runs the message list. Values come from a set command, from
 * an initial document, from the label's own synchronous query or from a reply delivered by
 * message. event hands the three window messages concerned to their handlers and leaves the rest
 * to QLabel. What is read back is the shown text, so a caption standing in for an empty value is
 * returned as the value.
 */
#include "controls/CStaticCh.h"
#include "foundation/ParamFilling.h"

#include "controls/ControlContract.h"
#include "controls/DataReplyDocument.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "shell/TextStyle.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>

CStaticCh::CStaticCh(QWidget *parent)
    : QLabel(parent)
{
    // Captions and values come from designs and data: never read as rich text.
    setTextFormat(Qt::PlainText);
}

bool CStaticCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    m_strShown = m_strCaption;
    m_nControlId = NewControlId();
    setParent(parent);
    setGeometry(rect);
    setText(m_strShown);
    applyStyle();
    setFont(FontFromSerialFont(m_Font));
    setVisible(m_nHidden == 0);
    // Loading comes last because showing a number measures the label, which needs its place and
    // font by then. If the query brings nothing, the caption set above stays.
    if (!m_strSql.isEmpty() && !m_strSql.contains(ParamMarker))
        loadValue();
    return true;
}

bool CStaticCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    // CreateCtrl takes the visibility from the member, so it is cleared for this one call and put
    // back whether or not the creation succeeded.
    const int hidden = m_nHidden;
    m_nHidden = 0;
    const bool created = CreateCtrl(rect, parent);
    m_nHidden = hidden;
    return created;
}

QString CStaticCh::GetValue() const
{
    return text();
}

void CStaticCh::applyStyle()
{
    setFrameStyle(m_nAppearance == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    // Any value other than 0 or 2 centres the text here, whereas ApplyDesignStyle leaves the shown
    // alignment for values it does not know.
    Qt::Alignment h = Qt::AlignHCenter;
    if (m_nAlign == 0)
        h = Qt::AlignLeft;
    else if (m_nAlign == 2)
        h = Qt::AlignRight;
    setAlignment(h | (m_nVAlign == 0 ? Qt::AlignVCenter : Qt::AlignTop));
    // Transparent: the label draws on its parent's background, in the font's colour.
    setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ColorFromColorRef(m_Font.GetColor()));
    setPalette(p);
}

void CStaticCh::ApplyDesignStyle()
{
    setFrameStyle(m_nAppearance == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    // setAlignment replaces both directions, so the vertical part in use is read first and joined
    // to the new horizontal one.
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    if (m_nAlign == 0)
        setAlignment(Qt::AlignLeft | vertical);
    else if (m_nAlign == 1)
        setAlignment(Qt::AlignHCenter | vertical);
    else if (m_nAlign == 2)
        setAlignment(Qt::AlignRight | vertical);
    // The ellipsis is drawn by paintEvent from the member.
    update();
}

void CStaticCh::SetCaptionFont(const CSerialFont &font, int colour)
{
    m_Font.SetLogFont(font.GetLogFont());
    m_Font.SetColor(colour);
    setFont(FontFromSerialFont(m_Font));
    // A QFont holds no colour. applyStyle copies it from m_Font into the palette and so must
    // follow SetColor.
    applyStyle();
}

void CStaticCh::SetCaptionLogFont(const LOGFONTW &logFont, int colour)
{
    m_Font.SetLogFont(logFont);
    m_Font.SetColor(colour);
    setFont(FontFromSerialFont(m_Font));
    applyStyle();
}

void CStaticCh::SetValueText(const QString &value)
{
    m_strShown = value.isEmpty() ? m_strCaption : ShownValueText(value);
    setText(m_strShown);
    // Only a value may widen the label; the caption keeps the designed width.
    if (!value.isEmpty())
        fitNumber();
    if (isVisible()) {
        // Hide and show again so that the transparent background is repainted.
        hide();
        show();
    }
    // This stays the last step: the messages can read the new text, and they may destroy the
    // label, so no member may be used after it.
    RunMessageQueue(m_strMessages, this);
}

void CStaticCh::fitNumber()
{
    // Accepts a sign, digits with points and commas, and a percent sign, as in "-1,234.50%". A
    // text such as "12 kg" does not match and stays cut.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9,.]*%?$"));
    // With a needed width of 80 and a label 60 wide, extra is 20: the label grows to 80 and a
    // control at x 100 on its row moves to 120. A shorter number later gives no positive extra, so
    // the label is not narrowed again.
    const int extra = sizeHint().width() - width();
    if (extra <= 0 || !number.match(m_strShown.trimmed()).hasMatch())
        return;
    const QRect old = geometry();
    if (QWidget *parent = parentWidget()) {
        for (QWidget *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // A sibling moves if it starts at or beyond the old right edge and shares some height
            // with the label. All move by the same amount, so the gaps between them stay.
            const QRect other = sibling->geometry();
            if (sibling != this && !sibling->isWindow() && other.left() >= old.right()
                && other.top() <= old.bottom() && other.bottom() >= old.top())
                sibling->move(other.x() + extra, other.y());
        }
    }
    resize(old.width() + extra, old.height());
}

bool CStaticCh::event(QEvent *e)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m)
        return QLabel::event(e);
    if (m->message() == WM_DATACHANGE)
        m->result = onDataChange(int(m->wParam), m->lParam);
    else if (m->message() == WM_SOCKETRET)
        onSocketReturn(int(m->wParam), reinterpret_cast<const CGetData *>(m->lParam));
    else if (m->message() == WM_INITDATA)
        onInitData(reinterpret_cast<const QString *>(m->lParam));
    else
        return QLabel::event(e);
    return true;
}

LRESULT CStaticCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    switch (code) {
    case MT_REFRESH:
        // Here a statement with parameters runs too, unlike at creation. The answer is 1 even if
        // nothing could be loaded.
        if (!m_strSql.isEmpty())
            loadValue();
        return 1;
    case MT_SHOW:
    case MT_HIDE:
    case MT_ENABLE:
    case MT_DISABLE:
        HandleCommonCommand(this, code);
        return 1;
    case MT_SET_VALUE:
        if (!args)
            return 0;
        SetValueText(args->Value);
        return 1;
    case MT_GET_VALUE:
        if (!args)
            return 0;
        args->Value = text();
        return 1;
    default:
        return 0;
    }
}

void CStaticCh::loadValue()
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.CtrlName = m_strName;
    request.Sql = m_strSql;
    // One row is enough, since showReplyValue takes just the first value.
    request.PageSize = 1;
    request.PageIndex = 0;
    request.BinaryAsBuffers = 0;
    // The controls' values travel beside the designer's statement, as a grid's do: the data
    // service puts them in as values, in one pass with the built-ins. An empty value leaves the
    // label as it is.
    bool empty = false;
    request.Contents = StatementValues(
        m_strSql,
        [&](const QString &name) -> std::optional<QString> {
            // After the first empty answer no further control is asked; the flag then stops the
            // call before a request is sent.
            const QString value = empty ? QString() : AskWindowValue(parentWidget(), name);
            empty = empty || value.isEmpty();
            return value;
        },
        nullptr);
    if (empty)
        return;
    CGetData reply;
    // The reply belongs to this call; the label may be destroyed by what its value starts, so the
    // totals are sent through a guarded parent.
    QPointer<QWidget> parent = parentWidget();
    if (!SendRequest(reply, request))
        return;
    if (reply.Status == 1)
        showReplyValue(reply);
    // The totals go to the parent whatever the Status. args can live on the stack because
    // SendMessage returns only after the message was handled.
    if (!reply.TotalsXml.isEmpty() && parent) {
        MessageArgs args;
        args.Value = reply.TotalsXml;
        args.Sender = this;
        SendMessage(parent, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args));
    }
}

void CStaticCh::showReplyValue(const CGetData &reply)
{
    DataReplyDocument doc;
    if (!ReadDataReply(reply.DataXml, &doc))
        return;
    // Tells an empty value from none at all: an empty one brings the caption back and runs the
    // messages, while a reply without a value leaves the label untouched.
    bool found = false;
    const QString value = doc.firstValue(&found);
    if (found)
        SetValueText(value);
}

void CStaticCh::onSocketReturn(int tag, const CGetData *reply)
{
    if (!reply)
        return;
    // The message of a failed request is shown for any tag, but a value is taken only from a reply
    // with tag 1.
    if (reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, res::AFX_IDS_APP_TITLE, platform::MB_OK);
    if (tag == 1 && reply->Status == 1)
        showReplyValue(*reply);
}

void CStaticCh::onInitData(const QString *document)
{
    if (!document)
        return;
    QList<XmlItem> items;
    // Items after the first are ignored, and a document that cannot be read changes nothing.
    if (ReadXmlItems(*document, &items) && !items.isEmpty())
        SetValueText(items.first().text);
}

void CStaticCh::paintEvent(QPaintEvent *e)
{
    if (m_nEllipsis == 0) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter painter(this);
    // QLabel's own painting is bypassed on this path, so the frame has to be drawn here.
    drawFrame(&painter);
    const QRect area = contentsRect();
    // Shortened to the width inside the frame. Only the drawing is cut; text() stays whole, and so
    // does the value read from it.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
