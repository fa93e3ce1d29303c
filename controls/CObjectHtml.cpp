#include "controls/CObjectHtml.h"

#include "controls/PlainControlFace.h"

CObjectHtml::CObjectHtml(QWidget *parent) : QWidget(parent) {}

bool CObjectHtml::CreateCtrl(const QRect &rect, QWidget *parent)
{
    return PlacePlainControl(this, rect, parent, Hidden);
}

void CObjectHtml::paintEvent(QPaintEvent *)
{
    PaintPlainFace(this, QStringLiteral("HTML: ") + Name, HtmlFile);
}
