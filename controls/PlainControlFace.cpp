/*
 * Offers the framed face and the placing in a parent as free functions, so that any widget can use
 * them without a special base class.
 */
#include "controls/PlainControlFace.h"

#include <QPainter>
#include <QWidget>

void PaintPlainFace(QWidget *widget, const QString &title, const QString &note)
{
    QPainter painter(widget);
    const QRect area = widget->rect().adjusted(0, 0, -1, -1);
    painter.fillRect(area, QColor(247, 247, 255));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(area);
    painter.setPen(Qt::black);
    const QRect text = area.adjusted(4, 2, -4, -2);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    if (!note.isEmpty())
        painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, note);
}

bool PlacePlainControl(QWidget *control, const QRect &rect, QWidget *parent, int hidden)
{
    if (!parent)
        return false;
    control->setParent(parent);
    control->setGeometry(rect);
    // This has to come after setParent, which hides a widget even when it was visible before.
    control->setVisible(hidden != 1);
    return true;
}
