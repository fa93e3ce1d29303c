#include "shell/CTextTipWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

QRect TitleTipGeometry(const QRect &rect, int offset, int textWidth, int lineCount, int textHeight,
                       int margin)
{
    if (rect.width() - 2 * offset - 2 >= textWidth)
        return {};
    return QRect(rect.left() + offset - margin, rect.top(), textWidth + 2 * margin + 2,
                 lineCount * textHeight);
}

CTextTipWnd::CTextTipWnd()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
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
    m_lines = lines;
    QWidget::setFont(font);
    setGeometry(QRect(m_pOwner->mapToGlobal(place.topLeft()), place.size()));
    show();
    raise();
    update();
    qApp->installEventFilter(this);
    grabMouse();
}

void CTextTipWnd::Hide()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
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

QWidget *CTextTipWnd::widgetUnder(const QPoint &globalPos) const
{
    QWidget *under = QApplication::widgetAt(globalPos);
    if (under && under != this && !isAncestorOf(under))
        return under;
    if (!m_pOwner)
        return nullptr;
    QWidget *inner = m_pOwner->childAt(m_pOwner->mapFromGlobal(globalPos));
    return inner ? inner : m_pOwner.data();
}

void CTextTipWnd::passMouse(QEvent::Type type, const QPoint &globalPos, Qt::MouseButton button,
                            Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = widgetUnder(globalPos);
    if (!target)
        return;
    const QPoint local = target->mapFromGlobal(globalPos);
    if (!target->rect().contains(local)) {
        // Outside every window of ours: the window system takes the click.
        Hide();
        return;
    }
    QMouseEvent passed(type, QPointF(local), QPointF(globalPos), button, buttons, modifiers);
    QApplication::sendEvent(target, &passed);
}

void CTextTipWnd::mouseMoved(const QPoint &globalPos)
{
    if (m_rectHover.contains(mapFromGlobal(globalPos)))
        return;
    Hide();
    passMouse(QEvent::MouseMove, globalPos, Qt::NoButton, QApplication::mouseButtons(),
              QApplication::keyboardModifiers());
}

bool CTextTipWnd::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isVisible())
        Hide();
    return false;
}

bool CTextTipWnd::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        mouseMoved(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        passMouse(event->type(), mouse->globalPosition().toPoint(), mouse->button(), mouse->buttons(),
                  mouse->modifiers());
        if (isVisible() && !QWidget::mouseGrabber())
            grabMouse();
        return true;
    }
    case QEvent::Wheel: {
        // The wheel turns what lies under the tip, which goes.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        Hide();
        if (QWidget *target = widgetUnder(global)) {
            QWheelEvent passed(QPointF(target->mapFromGlobal(global)), QPointF(global),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                               wheel->modifiers(), wheel->phase(), wheel->inverted());
            QApplication::sendEvent(target, &passed);
        }
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
