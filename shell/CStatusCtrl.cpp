/*
 * Paints a status pane itself, with the icon at the left and the label's text 18 pixels in.
 */
#include "shell/CStatusCtrl.h"

#include "shell/ResourceIcons.h"

#include <QPainter>

CStatusCtrl::CStatusCtrl(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void CStatusCtrl::SetIcon(int iconId)
{
    m_icon = ResourcePixmap(iconId, 16);
    update();
}

void CStatusCtrl::paintEvent(QPaintEvent *)
{
    // QLabel's own painting is not called, so without an icon the text stays unseen too.
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, 16, 16), m_icon);
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.drawText(QPoint(18, fontMetrics().ascent()), text());
    }
}
