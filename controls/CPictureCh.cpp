#include "controls/CPictureCh.h"

#include "controls/PlainControlFace.h"

CPictureCh::CPictureCh(QWidget *parent) : QWidget(parent) {}

bool CPictureCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    return PlacePlainControl(this, rect, parent, Hidden);
}

bool CPictureCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    const int hidden = Hidden;
    Hidden = 0;
    const bool created = CreateCtrl(rect, parent);
    Hidden = hidden;
    return created;
}

void CPictureCh::paintEvent(QPaintEvent *)
{
    PaintPlainFace(this, QStringLiteral("图像: ") + Name, QString());
}
