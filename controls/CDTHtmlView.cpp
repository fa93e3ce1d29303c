#include "controls/CDTHtmlView.h"

#include "controls/PlainControlFace.h"

CDTHtmlView::CDTHtmlView(QWidget *parent) : QWidget(parent) {}

bool CDTHtmlView::CreateCtrl(const QRect &rect, QWidget *parent)
{
    return PlacePlainControl(this, rect, parent, Hidden);
}

bool CDTHtmlView::CreateVisible(QWidget *parent, const QRect &rect)
{
    const int hidden = Hidden;
    Hidden = 0;
    const bool created = CreateCtrl(rect, parent);
    Hidden = hidden;
    return created;
}

void CDTHtmlView::paintEvent(QPaintEvent *)
{
    PaintPlainFace(this, QStringLiteral("地图: ") + Name, QString());
}
