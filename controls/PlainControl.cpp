/*
 * Places a widget in its parent and paints a framed face from its title, its Name and the text of
 * Note.
 */
#include "controls/PlainControl.h"

#include <QPainter>

PlainControl::PlainControl(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
}

bool PlainControl::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    setVisible(Hidden != 1);
    return true;
}

bool PlainControl::CreateVisible(QWidget *parent, const QRect &rect)
{
    const int hidden = Hidden;
    // CreateCtrl reads Hidden to set the visibility, and so may an override. The flag is therefore
    // cleared only for the call and then put back, so the stored setting survives.
    Hidden = 0;
    const bool created = CreateCtrl(rect, parent);
    Hidden = hidden;
    return created;
}

void PlainControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A one-pixel outline is drawn one pixel past the rectangle's right and bottom, so the
    // shrunken area keeps it inside the widget.
    const QRect area = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(area, QColor(247, 247, 255));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(area);
    painter.setPen(Qt::black);
    const QRect text = area.adjusted(4, 2, -4, -2);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_title + Name);
    const QString note = Note();
    if (!note.isEmpty())
        painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, note);
}
