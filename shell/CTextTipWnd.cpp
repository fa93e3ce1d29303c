#include "shell/CTextTipWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

QRect TitleTipGeometry(const QRect &rect, int offset, int textWidth, int lineCount, int textHeight,
                       int margin)
{
    if (rect.width() - 2 * offset - 2 >= textWidth)
        return {};
    return QRect(rect.left() + offset - margin, rect.top(), textWidth + 2 * margin + 2,
                 lineCount * textHeight);
}

CTextTipWnd::CTextTipWnd()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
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
    m_rectDismissed = QRect();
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
    m_rectShown = global;
    QWidget::setFont(font);
    setGeometry(QRect(m_pOwner->mapToGlobal(place.topLeft()), place.size()));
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
