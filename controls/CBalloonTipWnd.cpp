/*
 * Shows a fixed-size tip window driven by input events relayed to it. Create must run first, since
 * it works out the mask, text rectangle and font from the size. After that RelayEvent moves
 * between idle and active, with m_bActive and m_hCurrent recording which control the balloon was
 * raised for, and copies that control's tip into the members paintEvent draws.
 */
#include "controls/CBalloonTipWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace {

// Half the diagonal of a unit square: the inscribed rectangle's share of the ellipse's radii.
constexpr double kInscribed = 0.7071085623775818;
// The pointer's width on the balloon's left.
constexpr int kPointerWidth = 10;

QRect ellipseRect(const QRect &client)
{
    return QRect(QPoint(client.left() + kPointerWidth, client.top()), client.bottomRight());
}

} // namespace

QRect BalloonTextRect(const QRect &client)
{
    // For a client of 100 x 60 at (0, 0), w is 90 and h is 60, so dx is 31 and dy is 21; the text
    // lies from (24, 9) to (86, 51).
    const int w = client.right() + 1 - (client.left() + kPointerWidth);
    const int h = client.height();
    const int dx = int(w * 0.5 * kInscribed);
    const int dy = int(h * 0.5 * kInscribed);
    return QRect(QPoint(w / 2 - dx + kPointerWidth, h / 2 - dy),
                 QPoint(w / 2 + dx + kPointerWidth, h / 2 + dy));
}

QRegion BalloonOutline(const QRect &client)
{
    const int b = client.bottom() + 1;
    const int l = client.left();
    QPolygon pointer;
    // The base at 15 reaches past the ellipse's left edge at 10, so the two shapes join without a
    // gap.
    pointer << QPoint(l, b / 2 - 10) << QPoint(l + 15, b / 2 - 5) << QPoint(l + 15, b / 2 + 5);
    const QRegion body(ellipseRect(client), QRegion::Ellipse);
    return body.united(QRegion(pointer, Qt::OddEvenFill));
}

CBalloonTipWnd::CBalloonTipWnd()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // The balloon comes up right at the pointer, so it must take neither the activation nor the
    // mouse input of the control below.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CBalloonTipWnd::~CBalloonTipWnd() = default;

bool CBalloonTipWnd::Create(QWidget *owner)
{
    m_hParent = owner;
    // A pop-up of its own, deleted with its owner.
    if (owner)
        setParent(owner, windowFlags());
    setGeometry(0, 0, m_nWidth, m_nHeight);
    const QRect client = rect();
    m_rectText = BalloonTextRect(client);
    m_rgnOutline = BalloonOutline(client);
    setMask(m_rgnOutline);
    m_font = QFont(m_strFontFace);
    m_font.setPixelSize(m_nFontHeight);
    hide();
    return true;
}

void CBalloonTipWnd::AddTip(QWidget *control, const QString &text, const QColor &colour)
{
    if (!control)
        return;
    m_tips[control] = TipEntry{control, text, colour};
    // Moves over the control reach the owner's filter only while the control tracks the mouse.
    control->setMouseTracking(true);
    // Dropping the entry keeps a later widget at the same address from inheriting the tip.
    // Repeated connections do no harm, as erasing a missing key does nothing.
    connect(control, &QObject::destroyed, this, [this, control] { m_tips.erase(control); });
}

void CBalloonTipWnd::RemoveTip(QWidget *control)
{
    m_tips.erase(control);
}

void CBalloonTipWnd::showAt(const QPoint &globalPos)
{
    setGeometry(globalPos.x(), globalPos.y(), m_nWidth, m_nHeight);
    show();
    raise();
}

void CBalloonTipWnd::RelayEvent(QWidget *receiver, QEvent::Type type, const QPoint &globalPos)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // m_bActive stays set, so the tip does not return while the pointer moves on over the same
        // control.
        if (isVisible())
            hide();
        return;
    case QEvent::MouseMove:
        break;
    default:
        return;
    }
    if (!QApplication::activeWindow())
        return;
    if (m_bActive) {
        if (m_bFollow && isVisible())
            showAt(globalPos);
        // Leaving only ends the tip. When the new receiver has a tip of its own, its next move
        // shows it.
        if (receiver != m_hCurrent) {
            m_bActive = false;
            hide();
        }
        return;
    }
    const auto it = m_tips.find(receiver);
    if (it == m_tips.end() || !it->second.control)
        return;
    m_bActive = true;
    m_crText = it->second.colour;
    m_strText = it->second.text;
    showAt(globalPos);
    update();
    m_hCurrent = receiver;
}

void CBalloonTipWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRegion outline = BalloonOutline(rect());
    // The frame: two pixels wide at the sides, one high at top and bottom.
    const QRegion inner = outline.intersected(outline.translated(2, 0))
                              .intersected(outline.translated(-2, 0))
                              .intersected(outline.translated(0, 1))
                              .intersected(outline.translated(0, -1));
    painter.setClipRegion(outline);
    painter.fillRect(rect(), m_crFrame);
    painter.setClipRegion(inner);
    painter.fillRect(rect(), m_crFill);
    painter.setClipping(false);
    painter.setFont(m_font);
    painter.setPen(m_crText);
    // Text that fits stays on one line; wider text wraps at words within the same rectangle.
    const bool oneLine = QFontMetrics(m_font).horizontalAdvance(m_strText) < m_rectText.width();
    painter.drawText(m_rectText,
                     oneLine ? Qt::AlignCenter | Qt::TextSingleLine
                             : Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                     m_strText);
}
