#include "shell/CTextTipWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

QRect TitleTipGeometry(const QRect &rect, int offset, int textWidth, int lineCount, int textHeight,
                       int margin)
{
    if (rect.width() - 2 * offset - 2 >= textWidth)
        return {};
    return QRect(rect.left() + offset - margin, rect.top(), textWidth + 2 * margin + 2,
                 lineCount * textHeight);
}

QRect KeptOnScreen(const QRect &tip, const QRect &screen)
{
    if (screen.isEmpty())
        return tip;
    QRect kept = tip;
    // Past the right or bottom edge it moves back; the left and top edges win over them.
    if (kept.right() > screen.right())
        kept.moveRight(screen.right());
    if (kept.bottom() > screen.bottom())
        kept.moveBottom(screen.bottom());
    if (kept.left() < screen.left())
        kept.moveLeft(screen.left());
    if (kept.top() < screen.top())
        kept.moveTop(screen.top());
    return kept;
}

CTextTipWnd::CTextTipWnd()
    // On top from the start: a window system that adds the hint at the first show (X11) makes the
    // window anew there, and Qt 6.4's new window no longer lets clicks through.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                           | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

CTextTipWnd::~CTextTipWnd()
{
    Hide();
}

bool CTextTipWnd::Create(QWidget *owner)
{
    m_pOwner = owner;
    return true;
}

void CTextTipWnd::SetFont(const QFont &font)
{
    m_font = font;
    m_bHasFont = true;
}

void CTextTipWnd::ClearFont()
{
    m_bHasFont = false;
}

QFont CTextTipWnd::textFont() const
{
    if (m_bHasFont)
        return m_font;
    return m_pOwner ? m_pOwner->font() : font();
}

QStringList CTextTipWnd::TipLines(const QString &text)
{
    return text.trimmed().split(u'\n');
}

void CTextTipWnd::Show(const QRect &rect, const QString &text, int offset)
{
    if (!m_pOwner || !QApplication::activeWindow())
        return;
    // A tip a click, the wheel or a key sent away stays away while the pointer stays on its
    // rectangle; another rectangle's tip shows.
    const QRect global(m_pOwner->mapToGlobal(rect.topLeft()), rect.size());
    if (global == m_rectDismissed)
        return;
    m_rectHover = QRect(-offset, 0, rect.width(), rect.height());
    const QStringList lines = TipLines(text);
    qsizetype longest = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines.at(i).size() > lines.at(longest).size())
            longest = i;
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    const QRect place = TitleTipGeometry(rect, offset, metrics.horizontalAdvance(lines.at(longest)),
                                         int(lines.size()), metrics.height(), m_nMargin);
    if (place.isNull())
        return;
    // Only a tip that shows elsewhere ends the dismissal: a text that fits (the cell under the
    // same click, say) does not bring the sent-away tip back.
    m_rectDismissed = QRect();
    m_lines = lines;
    m_rectShown = global;
    QWidget::setFont(font);
    // The tip belongs to its owner's window: a modal window the owner lies in does not block a
    // click the window system gives the tip.
    if (!windowHandle())
        create();
    if (QWindow *ownerWindow = m_pOwner->window()->windowHandle(); windowHandle()->transientParent() != ownerWindow)
        windowHandle()->setTransientParent(ownerWindow);
    setGeometry(KeptOnScreen(QRect(m_pOwner->mapToGlobal(place.topLeft()), place.size()),
                             m_pOwner->screen() ? m_pOwner->screen()->availableGeometry() : QRect()));
    show();
    raise();
    update();
    qApp->installEventFilter(this);
}

void CTextTipWnd::Hide()
{
    qApp->removeEventFilter(this);
    hide();
}

void CTextTipWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(palette().color(QPalette::ToolTipText));
    const int height = QFontMetrics(textFont()).height();
    const int ascent = QFontMetrics(textFont()).ascent();
    for (int i = 0; i < m_lines.size(); ++i)
        painter.drawText(m_nMargin, i * height + ascent, m_lines.at(i));
}

bool CTextTipWnd::event(QEvent *event)
{
    // A window system that gives the tip a click all the same: it goes to what lies under the
    // tip, the press and the release that follows it to the same widget.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        Hide();
        if (event->type() != QEvent::MouseButtonRelease || !m_pPressTarget)
            m_pPressTarget = widgetUnder(global);
        QWidget *target = m_pPressTarget;
        if (event->type() == QEvent::MouseButtonRelease)
            m_pPressTarget = nullptr;
        if (target) {
            QMouseEvent passed(event->type(), QPointF(target->mapFromGlobal(global)), QPointF(global), mouse->button(),
                               mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
            QApplication::sendEvent(target, &passed);
        }
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

QWidget *CTextTipWnd::widgetUnder(const QPoint &global) const
{
    // The tip is hidden by now: the widget at the point is the one under it.
    QWidget *under = QApplication::widgetAt(global);
    if (under && under != this)
        return under;
    if (!m_pOwner)
        return nullptr;
    QWidget *inner = m_pOwner->childAt(m_pOwner->mapFromGlobal(global));
    return inner ? inner : m_pOwner.data();
}

bool CTextTipWnd::eventFilter(QObject *, QEvent *event)
{
    if (!isVisible())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        Hide();
        m_rectDismissed = m_rectShown;
        break;
    case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (!m_rectHover.contains(mapFromGlobal(global)))
            Hide();
        break;
    }
    default:
        break;
    }
    return false;
}
