/*
 * Paints a push button wholly in paintEvent from a few state fields: flat or raised, hovered,
 * checked, transparent, default. Setters and event handlers change that state, and the painter
 * asks isPressedNow, ShownIcon and ShownCaptionColour what it means for the look. Hover exists
 * only for flat buttons: enterEvent sets it, and clearHover drops it on leave, focus loss,
 * disabling or window deactivation. In transparent mode a picture of the parent's background is
 * cached in m_background and dropped on a move, a resize or a palette change.
 */
#include "controls/COwnerButton.h"

#include "controls/ControlContract.h"
#include "platform/Messages.h"
#include "shell/TextStyle.h"
#include "foundation/WindowMessages.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPalette>

namespace {

constexpr int kIconGap = 3;

} // namespace

COwnerButton::COwnerButton(QWidget *parent)
    : QPushButton(parent)
{
    // Caption font: "黑体", height -18, black; the window font only through SetCaptionFont.
    m_captionFont.SetFaceName(QStringLiteral("黑体"));
    m_captionFont.SetHeight(-18);
    const QPalette p = QApplication::palette();
    m_crActiveBg = p.color(QPalette::Button);
    m_crActiveFg = p.color(QPalette::ButtonText);
    m_crInactiveBg = p.color(QPalette::Button);
    m_crFocusBg = p.color(QPalette::Button);
    // In a QDialog a push button is auto-default and becomes the default button when it gets the
    // focus; this button takes its default frame only through SetDefaultButton.
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, &COwnerButton::onClicked);
}

COwnerButton::~COwnerButton() = default;

// Both icons are dropped first, so an invalid active icon leaves the button with none and not with
// a stale idle icon. A null idle icon is allowed: ShownIcon then uses the active one in every
// state.
int COwnerButton::SetIcon(const QImage &active, const QImage &idle)
{
    m_activeIcon = QImage();
    m_idleIcon = QImage();
    if (active.isNull()) {
        update();
        return 1;
    }
    m_activeIcon = active;
    m_idleIcon = idle;
    update();
    return 0;
}

int COwnerButton::SetIcon(const QImage &active, int idle)
{
    // Any idle value but kGreyIdleIcon means no idle icon. A null active icon also goes to the
    // one-argument call, which clears both icons and returns 1.
    if (idle == kGreyIdleIcon && !active.isNull())
        return SetIcon(active, GreyIcon(active));
    return SetIcon(active);
}

QImage COwnerButton::GreyIcon(const QImage &icon)
{
    QImage grey = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb c = line[x];
            if ((c & 0xFFFFFF) == 0)
                continue;
            // Weighted brightness, cut to a whole number: red 200, green 100, blue 50 gives 59.8 +
            // 58.7 + 5.7 = 124.2, so the level is 124.
            const int level = int(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c));
            // The mask (alpha) is kept.
            line[x] = qRgba(level, level, level, qAlpha(c));
        }
    }
    return grey;
}

int COwnerButton::SetButtonCursor(int cursorId, bool repaint)
{
    unsetCursor();
    if (cursorId == 0)
        return 0;
    // The program's hover cursor (resource 3010) is the pointing hand.
    setCursor(Qt::PointingHandCursor);
    if (repaint)
        update();
    return 0;
}

void COwnerButton::SetTooltipText(const QString &text, bool activate)
{
    m_strTooltip = text;
    setToolTip(activate ? text : QString());
}

void COwnerButton::SetCaptionFont(const CSerialFont &font, int colour)
{
    SetCaptionLogFont(font.GetLogFont(), colour);
}

void COwnerButton::SetCaptionLogFont(const LOGFONTW &logFont, int colour)
{
    m_captionFont.SetLogFont(logFont);
    m_captionFont.SetColor(colour);
    setFont(FontFromSerialFont(m_captionFont));
    update();
}

void COwnerButton::SetFlat(bool flat)
{
    m_bIsFlat = flat;
    // clearHover acts only on flat buttons, so a hover flag kept here would stay on for as long as
    // the button is raised.
    if (!flat)
        m_bMouseOnButton = false;
    update();
}

void COwnerButton::SetAlign(int align)
{
    if (align >= 0 && align <= 2) {
        m_nAlign = align;
        update();
    }
}

void COwnerButton::SetTransparent(bool transparent)
{
    m_bDrawTransparent = transparent;
    m_background = QImage();
    update();
}

void COwnerButton::SetCheck(int check)
{
    if (!m_bIsCheckBox)
        return;
    // 1 and 2 both count as checked, so SetCheck(2) makes GetCheck return 1; every other value,
    // negative ones included, unchecks.
    m_nCheck = (check == 1 || check == 2) ? 1 : 0;
    update();
}

void COwnerButton::SetDefaultButton(bool on)
{
    m_bIsDefault = on;
    update();
}

// A checked check box counts as pressed even when no mouse button is down, which gives it the
// pressed border and colours. Outside check-box mode m_nCheck is ignored.
bool COwnerButton::isPressedNow() const
{
    return isDown() || (m_bIsCheckBox && m_nCheck);
}

QImage COwnerButton::ShownIcon() const
{
    const bool pressed = isPressedNow();
    // A check box shows its active icon only while checked or held down, whatever the hover; a
    // plain button shows it on hover too.
    const bool idle = m_bIsCheckBox ? !pressed : (!pressed && !m_bMouseOnButton);
    if (!m_idleIcon.isNull() && idle)
        return m_idleIcon;
    return m_activeIcon;
}

QColor COwnerButton::ShownCaptionColour() const
{
    if (m_bMouseOnButton || isPressedNow())
        return m_crActiveFg;
    return ColorFromColorRef(m_captionFont.GetColor());
}

void COwnerButton::clearHover()
{
    if (m_bIsFlat && m_bMouseOnButton) {
        m_bMouseOnButton = false;
        update();
    }
}

void COwnerButton::enterEvent(QEnterEvent *e)
{
    QPushButton::enterEvent(e);
    if (!m_bIsFlat)
        return;
    // Entering with the left button held, as in a drag across the button, does not light it up.
    if ((QApplication::mouseButtons() & Qt::LeftButton) && !m_bMouseOnButton)
        return;
    if (!m_bMouseOnButton) {
        m_bMouseOnButton = true;
        update();
    }
}

void COwnerButton::leaveEvent(QEvent *e)
{
    QPushButton::leaveEvent(e);
    clearHover();
}

void COwnerButton::focusOutEvent(QFocusEvent *e)
{
    QPushButton::focusOutEvent(e);
    clearHover();
}

void COwnerButton::changeEvent(QEvent *e)
{
    QPushButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button gives the focus to the next tab item (the parent when none).
        if (hasFocus() && parentWidget()) {
            QWidget *next = nextInFocusChain();
            if (next && next != this && next->isEnabled())
                next->setFocus(Qt::TabFocusReason);
            else
                parentWidget()->setFocus(Qt::OtherFocusReason);
        }
        clearHover();
    } else if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
        clearHover();
    } else if (e->type() == QEvent::PaletteChange) {
        // The cached background was drawn in the old colours; the next transparent paint takes a
        // new one.
        m_background = QImage();
    }
}

void COwnerButton::moveEvent(QMoveEvent *e)
{
    QPushButton::moveEvent(e);
    if (m_bDrawTransparent)
        m_background = QImage();
}

void COwnerButton::resizeEvent(QResizeEvent *e)
{
    QPushButton::resizeEvent(e);
    if (m_bDrawTransparent)
        m_background = QImage();
}

void COwnerButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A double click counts as a second click.
    mousePressEvent(e);
}

void COwnerButton::onClicked()
{
    setFocus(Qt::MouseFocusReason);
    PostMessage(parentWidget(), WM_REFRESHTRANSPARENTWINDOW, WPARAM(this), LPARAM(m_nTag));
    // A click turns the check state over after the parent's message is posted; SetCheck changes it
    // without telling the parent.
    if (m_bIsCheckBox) {
        m_nCheck = m_nCheck ? 0 : 1;
        update();
    }
}

void COwnerButton::takeBackground()
{
    QWidget *parent = parentWidget();
    // A button reaching outside its parent takes no background: m_background stays null, drawing
    // it paints nothing, and the next paint tries again.
    if (!parent || !parent->rect().contains(geometry()))
        return;
    // The parent alone, without its children: a grab with children would paint this button
    // again, which would take its background again without end.
    QPixmap shot(geometry().size());
    shot.fill(Qt::transparent);
    parent->render(&shot, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_background = shot.toImage();
}

int COwnerButton::OnDrawBackground(QPainter &painter, const QRect &rect)
{
    QColor colour = m_crInactiveBg;
    if (m_bMouseOnButton || isPressedNow())
        colour = m_crActiveBg;
    else if (hasFocus())
        colour = m_crFocusBg;
    painter.fillRect(rect, colour);
    return 0;
}

int COwnerButton::OnDrawBorder(QPainter &painter, const QRect &rect)
{
    const QPalette p = palette();
    const bool pressed = isPressedNow();
    const QColor topLeft = pressed ? p.color(QPalette::Dark) : p.color(QPalette::Light);
    const QColor bottomRight = pressed ? p.color(QPalette::Light) : p.color(QPalette::Dark);
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    return 0;
}

void COwnerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette p = palette();
    QRect item = rect();
    const bool pressed = isPressedNow();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();

    if (!m_bIsFlat && (focused || m_bIsDefault)) {
        painter.setPen(Qt::black);
        // drawRect with a one-pixel pen covers one pixel more than the width and height it is
        // given, hence the -1: a button 100 wide gets columns 0 to 99. Shrinking item afterwards
        // keeps the rest inside this frame.
        painter.drawRect(item.adjusted(0, 0, -1, -1));
        item.adjust(1, 1, -1, -1);
    }
    if (m_bDrawTransparent) {
        if (m_background.isNull())
            takeBackground();
        painter.drawImage(item.topLeft(), m_background);
    } else {
        OnDrawBackground(painter, item);
    }

    const QRect edge = item.adjusted(0, 0, -1, -1);
    // A raised button at rest gets a double bevel, a flat one a thin border only while hovered or
    // pressed and with m_bDrawBorder on, and a pressed raised one a plain dark outline. In any
    // other state no border is drawn.
    if (!pressed && !m_bIsFlat) {
        painter.setPen(p.color(QPalette::Light));
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(p.color(QPalette::Shadow));
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
        const QRect inner = edge.adjusted(1, 1, -1, -1);
        painter.setPen(p.color(QPalette::Midlight));
        painter.drawLine(inner.topLeft(), inner.topRight());
        painter.drawLine(inner.topLeft(), inner.bottomLeft());
        painter.setPen(p.color(QPalette::Dark));
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
    } else if ((!pressed && m_bIsFlat && m_bMouseOnButton && m_bDrawBorder)
               || (pressed && m_bIsFlat && m_bDrawBorder)) {
        OnDrawBorder(painter, edge);
    } else if (pressed && !m_bIsFlat) {
        painter.setPen(p.color(QPalette::Dark));
        painter.drawRect(edge);
    }

    // Icon and caption areas.
    const QString caption = text();
    QRect captionArea = item;
    const QImage icon = ShownIcon();
    if (!icon.isNull()) {
        QPoint at;
        const QSize size = icon.size();
        if (m_nAlign == 1) {
            at.setX(item.left() + (item.width() - size.width()) / 2);
            if (caption.isEmpty()) {
                at.setY(item.top() + (item.height() - size.height()) / 2);
            } else {
                // The caption gets what is left below the icon: in a 100 by 60 area at 0,0 a 32 by
                // 32 icon lies at 34,3 and the caption starts at y 35.
                at.setY(item.top() + kIconGap);
                captionArea.setTop(at.y() + size.height());
            }
        } else if (m_nAlign == 2 && !caption.isEmpty()) {
            at.setX(item.right() - kIconGap - size.width());
            at.setY(item.top() + (item.height() - size.height()) / 2);
            captionArea.setRight(at.x() - kIconGap);
        } else if (m_nAlign == 2) {
            // Without a caption: centred horizontally, its top at the top of the area.
            at.setX(item.left() + (item.width() - size.width()) / 2);
            at.setY(item.top());
        } else if (!caption.isEmpty()) {
            at.setX(item.left() + kIconGap);
            at.setY(item.top() + (item.height() - size.height()) / 2);
            captionArea.setLeft(at.x() + size.width() + kIconGap);
        } else {
            at.setX(item.left() + (item.width() - size.width()) / 2);
            at.setY(item.top() + (item.height() - size.height()) / 2);
        }
        // One pixel down and right follows the press; a check box stays put because its pressed
        // look is a lasting state.
        if (pressed && !m_bIsCheckBox)
            at += QPoint(1, 1);
        if (disabled) {
            const QImage grey = GreyIcon(icon);
            painter.setOpacity(0.5);
            painter.drawImage(at, grey);
            // The caption is drawn with the same painter, so the opacity must go back to full.
            painter.setOpacity(1.0);
        } else {
            painter.drawImage(at, icon);
        }
    }

    if (!caption.isEmpty()) {
        if (pressed && !m_bIsCheckBox)
            captionArea.translate(1, 1);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        painter.setFont(font());
        if (disabled) {
            // The light copy goes first, one pixel down and right, so that the dark text covers it
            // and looks engraved.
            painter.setPen(p.color(QPalette::Light));
            painter.drawText(captionArea.translated(1, 1), flags, caption);
            painter.setPen(p.color(QPalette::Dark));
            painter.drawText(captionArea, flags, caption);
        } else {
            painter.setPen(ShownCaptionColour());
            painter.drawText(captionArea, flags, caption);
        }
    }

    // A flat button shows the focus only when DrawFlatFocus asked for it. The 3 and -4 leave three
    // pixels free on every side, again because drawRect covers one pixel more.
    if (focused && (!m_bIsFlat || m_bDrawFlatFocus)) {
        painter.setPen(QPen(p.color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(item.adjusted(3, 3, -4, -4));
    }
}
