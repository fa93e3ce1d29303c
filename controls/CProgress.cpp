#include "controls/CProgress.h"

#include "controls/PlainControlFace.h"

CProgress::CProgress(QWidget *parent) : QWidget(parent) {}

bool CProgress::CreateCtrl(const QRect &rect, QWidget *parent)
{
    return PlacePlainControl(this, rect, parent, Hidden);
}

void CProgress::paintEvent(QPaintEvent *)
{
    PaintPlainFace(this, QStringLiteral("进度条: ") + Name, QString());
}
