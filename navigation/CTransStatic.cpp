/*
 * Draws the stored segments as black lines one pixel wide in a widget that paints no background,
 * so what lies beneath shows between them.
 */
#include "navigation/CTransStatic.h"

#include "platform/WinTypes.h"

#include <QPainter>

CTransStatic::CTransStatic(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool CTransStatic::Create(const QString &text, unsigned style, const QRect &rect, QWidget *parent,
                          int id)
{
    // setParent hides a widget, so the visibility from style must be set after it.
    setParent(parent);
    setWindowTitle(text);
    setObjectName(QString::number(id));
    setGeometry(rect);
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CTransStatic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    for (const ConnectorSegment &s : Segments)
        painter.drawLine(s.x1, s.y1, s.x2, s.y2);
}
