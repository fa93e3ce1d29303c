/*
 * Settles its own place while painting: it first moves to the parent's bottom edge, then draws and
 * measures the caption in the font in use, and last takes the height of the text. Setting the
 * geometry can bring on another paint, so it is done only when the place really differs. An empty
 * caption is moved but not resized.
 */
#include "controls/CStaText.h"

#include "controls/ControlContract.h"
#include "data/CSerialFont.h"
#include "shell/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

CStaText::CStaText(QWidget *parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void CStaText::paintEvent(QPaintEvent *)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Keep the bottom edge on the parent's bottom edge.
    QRect place = geometry();
    if (place.bottom() != parent->rect().bottom()) {
        place.moveBottom(parent->rect().bottom());
        setGeometry(place);
    }
    const QString caption = text();
    if (caption.isEmpty())
        return;
    QPainter painter(this);
    if (m_pFont) {
        painter.setFont(FontFromSerialFont(*m_pFont));
        painter.setPen(ColorFromColorRef(m_pFont->GetColor()));
    }
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    const int textWidth = metrics.horizontalAdvance(caption);
    const int width = place.width();
    QRect area;
    if (textWidth > width && width > 0) {
        // Rounds up to whole lines: a text 250 wide in a width of 100 gives (250 + 99) / 100 = 3
        // lines.
        const int lines = (textWidth + width - 1) / width;
        area = QRect(0, 0, width, lines * lineHeight);
        painter.drawText(QRect(0, 0, width, area.height()), Qt::AlignLeft | Qt::TextWordWrap,
                         caption);
    } else {
        area = QRect(0, 0, width, lineHeight);
        painter.drawText(area, Qt::AlignCenter, caption);
    }
    // The static ends as tall as its text, bottom and width unchanged.
    QRect fitted(place.left(), place.bottom() - area.height() + 1, place.width(), area.height());
    // Once the height fits, the next paint finds nothing to change and the repainting ends.
    if (fitted != place)
        setGeometry(fitted);
}
