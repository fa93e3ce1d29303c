/*
 * Holds a long text beside the exact string that a command last set, so that line breaks survive
 * the way through the editor, which knows only "\n". Window messages enter through event;
 * onDataChange offers them to the shared value handling first and takes the rest itself. Append,
 * set and backspace each build a whole new text and hand it to SetValue, so the document and the
 * kept string stay in step.
 */
#include "controls/CRichEditCh.h"

#include "controls/ControlContract.h"
#include "data/CSerialFont.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QKeyEvent>
#include <QTextDocument>

CRichEditCh::CRichEditCh(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

bool CRichEditCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on through the window; Enter makes a new line unless the window's Enter chain
    // takes it.
    setTabChangesFocus(true);
    setFont(FontFromSerialFont(CSerialFont()));
    setVisible(m_nHidden == 0);
    return true;
}

bool CRichEditCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, m_nHidden, parent, rect);
}

QString CRichEditCh::GetValue() const
{
    if (!document()->isModified())
        return m_strSet;
    QString text = toPlainText();
    // After "a\r\nb" was set and "c" typed at the end, the document gives "a\nbc" and the caller
    // gets "a\r\nbc".
    if (m_strSet.contains(QLatin1String("\r\n")))
        text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

void CRichEditCh::SetValue(const QString &value)
{
    // The document would take "\r" for a line break of its own: "\r\n" is shown as one break.
    setPlainText(QString(value).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // The flag and m_strSet belong together: GetValue returns m_strSet for as long as the flag is
    // clear.
    document()->setModified(false);
    m_strSet = value;
}

bool CRichEditCh::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CRichEditCh::onDataChange) || QPlainTextEdit::event(e);
}

LRESULT CRichEditCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleValueCommand(*this, code, args))
        return 1;
    switch (code) {
    case MT_APPEND_TEXT:
        SetValue(GetValue() + (args ? args->Value : QString()));
        return 1;
    case MT_SET_TEXT:
        SetValue(args ? args->Value : QString());
        return 1;
    case MT_BACKSPACE: {
        const QString text = GetValue();
        // chopped needs at least as many characters as it removes, so an empty text must leave
        // here.
        if (text.isEmpty())
            return 0;
        // A line break "\r\n" is one character of the text.
        SetValue(text.chopped(text.endsWith(QLatin1String("\r\n")) ? 2 : 1));
        return 1;
    }
    case MT_VALIDATE:
        return Answer(args, ValidateRequired(this, m_nAllowEmpty, m_strName, GetValue()));
    case MT_CHECK:
        return Answer(args, PassEnterOrder(this, m_nEnterOrder));
    default:
        return 0;
    }
}

void CRichEditCh::keyPressEvent(QKeyEvent *e)
{
    // Arrow keys carry no text and leave the flag alone.
    if (!e->text().isEmpty())
        m_nModified = 1;
    QPlainTextEdit::keyPressEvent(e);
}
