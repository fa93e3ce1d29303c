#include "controls/COleContainer.h"

#include "controls/PlainControlFace.h"

COleContainer::COleContainer(QWidget *parent) : QWidget(parent) {}

bool COleContainer::CreateCtrl(const QRect &rect, QWidget *parent)
{
    return PlacePlainControl(this, rect, parent, Hidden);
}

void COleContainer::paintEvent(QPaintEvent *)
{
    PaintPlainFace(this, QStringLiteral("OLE: ") + Name, QString());
}
