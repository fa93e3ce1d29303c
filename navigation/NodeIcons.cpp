/*
 * Paints the module tree's node pictures with QPainter and tells which picture belongs to a node
 * type. NodeIconFor turns a type into icon numbers, and NodeIconPixmap turns one such number into
 * a picture through one of the draw helpers. The root's icon alone is read from a file. No picture
 * is kept here, so each call paints or loads again.
 */
#include "navigation/NodeIcons.h"

#include "foundation/Session.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {

void drawFolder(QPainter &p, bool open)
{
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRoundedRect(QRectF(3, 6, 12, 6), 2, 2);
    p.drawRect(QRectF(3, 9, 26, 18));
    // The flap is painted last so that it covers the lower body; it leans right to x = 31, the
    // last column of the 32-pixel picture.
    if (open) {
        p.setBrush(QColor(255, 225, 120));
        QPainterPath flap;
        flap.moveTo(3, 27);
        flap.lineTo(8, 14);
        flap.lineTo(31, 14);
        flap.lineTo(27, 27);
        flap.closeSubpath();
        p.drawPath(flap);
    }
}

void drawWindow(QPainter &p)
{
    p.setPen(QColor(40, 70, 130));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 4, 26, 24));
    p.setBrush(QColor(60, 110, 200));
    p.drawRect(QRectF(3, 4, 26, 6));
    p.setPen(QColor(120, 120, 120));
    for (int y = 14; y <= 24; y += 5)
        p.drawLine(QPointF(7, y), QPointF(25, y));
}

void drawCollection(QPainter &p)
{
    p.setPen(QColor(30, 100, 60));
    p.setBrush(QColor(220, 245, 225));
    p.drawRect(QRectF(3, 5, 26, 22));
    // Row lines fall at y = 11, 16, 21 and 26, the last one just inside the frame's bottom edge at
    // 27.
    for (int y = 11; y < 27; y += 5)
        p.drawLine(QPointF(3, y), QPointF(29, y));
    p.drawLine(QPointF(12, 5), QPointF(12, 27));
    p.drawLine(QPointF(20, 5), QPointF(20, 27));
}

void drawReport(QPainter &p)
{
    p.setPen(QColor(110, 40, 40));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(7, 3);
    page.lineTo(21, 3);
    page.lineTo(27, 9);
    page.lineTo(27, 29);
    page.lineTo(7, 29);
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QColor(190, 60, 60));
    for (int y = 13; y <= 25; y += 4)
        p.drawLine(QPointF(10, y), QPointF(24, y));
}

} // namespace

QPixmap NodeIconPixmap(int id)
{
    // Other numbers leave before a pixmap is made, which is why the default branch of the switch
    // below can only mean the report.
    if (id != IDI_NODE_CLOSED && id != IDI_NODE_OPEN && id != IDI_NODE_WINDOW
        && id != IDI_NODE_COLLECTION && id != IDI_NODE_REPORT)
        return {};
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined contents, so it must be cleared before shapes that leave gaps
    // are painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case IDI_NODE_CLOSED: drawFolder(p, false); break;
    case IDI_NODE_OPEN: drawFolder(p, true); break;
    case IDI_NODE_WINDOW: drawWindow(p); break;
    case IDI_NODE_COLLECTION: drawCollection(p); break;
    default: drawReport(p); break;
    }
    return pixmap;
}

QPixmap MainIconPixmap()
{
    const QIcon icon(ProgramPath(QStringLiteral("\\Res\\MainIcon.ico")));
    return icon.isNull() ? QPixmap() : icon.pixmap(32, 32);
}

// An unlisted type gives {0, 0}, and NodeIconPixmap(0) is a null pixmap.
NodeIconIds NodeIconFor(int nodeType)
{
    switch (nodeType) {
    case 0:
    case 1: return {IDI_NODE_CLOSED, IDI_NODE_OPEN};
    case 2:
    case 5: return {IDI_NODE_WINDOW, 0};
    case 3: return {IDI_NODE_COLLECTION, 0};
    case 4: return {IDI_NODE_REPORT, 0};
    default: return {};
    }
}
