/*
 * Draws the tab strip and turns left presses into switching or closing tabs. Captions, records and
 * the current index are read from the owner; the strip itself caches the text widths, which
 * UpdateWidths must bring up to date before painting or hit testing. Drawing and hit testing share
 * one geometry, in which a tab advances by one slant plus its width, so the slopes of neighbours
 * overlap.
 */
#include "shell/CWndTab.h"

#include "shell/CSplitterTabWnd.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

CWndTab::CWndTab(CSplitterTabWnd *owner, QWidget *parent) : QWidget(parent), m_pOwner(owner)
{
    setObjectName(QStringLiteral("TabStrip"));
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
}

void CWndTab::ensureFont()
{
    if (m_nFlags & kOwnsFont)
        return;
    m_font = QFont(QStringLiteral("MS Sans Serif"));
    m_font.setPixelSize(m_nHeight - 2);
    m_nFlags |= kOwnsFont;
}

void CWndTab::UpdateWidths()
{
    // Comes before the early return because paintEvent uses m_font even when the widths are
    // current.
    ensureFont();
    if (!m_bWidthsOutOfDate)
        return;
    const QFontMetrics metrics(m_font);
    m_widths.clear();
    for (const QString &caption : m_pOwner->Captions())
        m_widths.append(metrics.horizontalAdvance(caption) + 2 * m_nTextMargin);
    m_bWidthsOutOfDate = 0;
}

// Closing a tab leaves the other widths valid, so nothing is measured again. An index without a
// cached width is ignored.
void CWndTab::RemoveWidth(int index)
{
    if (index >= 0 && index < m_widths.size())
        m_widths.removeAt(index);
}

// With a left margin of 5, a slant of 15 and widths of 60 and 80, tab 2 starts at 5 + 75 + 95 =
// 175.
int CWndTab::TabLeft(int index) const
{
    int x = m_nLeftMargin;
    for (int i = 0; i < index && i < m_widths.size(); ++i)
        x += Slant() + m_widths[i];
    return x;
}

int CWndTab::HitTest(int x) const
{
    int left = m_nLeftMargin;
    for (int i = 0; i < m_widths.size(); ++i) {
        const int textStart = left + Slant();
        // Only the text part counts, widened by a pixel on both sides: a text start of 20 and a
        // width of 60 accept 19 to 81. A press on a slope outside that hits no tab.
        if (x >= textStart - 1 && x <= textStart + m_widths[i] + 1)
            return i;
        left += Slant() + m_widths[i];
    }
    return -1;
}

void CWndTab::drawTab(QPainter &painter, int index, bool current)
{
    const int s = Slant();
    const int base = BaseLine();
    const int x = TabLeft(index);
    const int w = m_widths.value(index);
    const bool last = index == m_widths.size() - 1;
    QPolygon outline;
    outline << QPoint(x, base) << QPoint(x + s, 0) << QPoint(x + s + w, 0);
    // The last and the current tab get their whole right slope down to the base line; the others
    // get a shorter one, as the next tab's left slope follows there.
    if (last || current)
        outline << QPoint(x + s + w + s, base);
    else
        outline << QPoint(x + s + w + m_nTextMargin, s);
    if (current) {
        painter.setBrush(QColor::fromRgb(kCurrentFill));
        painter.drawPolygon(outline);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.drawPolyline(outline);
    }
    const QFontMetrics metrics(m_font);
    painter.drawText(QPoint(x + s + m_nTextMargin, 1 + metrics.ascent()),
                     m_pOwner->Captions().value(index));
    if (current) {
        painter.save();
        painter.setPen(QColor::fromRgb(kCurrentFill));
        // Covers the base line under the current tab with the fill colour, so the tab looks open
        // towards the view below.
        painter.drawLine(QPoint(x, base), QPoint(x + s + w + s, base));
        painter.restore();
    }
}

void CWndTab::paintEvent(QPaintEvent *)
{
    UpdateWidths();
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawLine(0, height() - 1, width(), height() - 1);
    for (int i = 0; i < m_widths.size(); ++i)
        drawTab(painter, i, false);
    const int current = m_pOwner->CurrentTab();
    // Drawn a second time after all the others, so that its filled shape lies over the slopes of
    // its neighbours.
    if (current >= 0 && current < m_widths.size())
        drawTab(painter, current, true);
}

void CWndTab::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        UpdateWidths();
        const int x = event->position().toPoint().x();
        const int hit = HitTest(x);
        if (hit >= 0) {
            // The switch comes first, so one press at the left end of a background tab both
            // activates and closes it: RemoveCurrentTab acts on the current tab, which by then is
            // the one pressed. Tab 0 and tabs whose record has a viewLock other than 0 stay open.
            if (hit != m_pOwner->CurrentTab())
                m_pOwner->ActivateTabFromStrip(hit);
            const int textStart = TabLeft(hit) + Slant();
            if (x <= textStart + kCloseMarkWidth && m_pOwner->CurrentTab() != 0
                && m_pOwner->Records().value(hit).viewLock == 0)
                m_pOwner->RemoveCurrentTab();
        }
    }
    QWidget::mousePressEvent(event);
}
