#include "controls/CChartView.h"

#include "controls/PlainControlFace.h"

CChartView::CChartView(QWidget *parent) : QWidget(parent) {}

bool CChartView::CreateCtrl(const QRect &rect, QWidget *parent)
{
    return PlacePlainControl(this, rect, parent, Hidden);
}

bool CChartView::CreateVisible(QWidget *parent, const QRect &rect)
{
    const int hidden = Hidden;
    Hidden = 0;
    const bool created = CreateCtrl(rect, parent);
    Hidden = hidden;
    return created;
}

void CChartView::paintEvent(QPaintEvent *)
{
    PaintPlainFace(this, QStringLiteral("图表: ") + Name, ChartCaption);
}
