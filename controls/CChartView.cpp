#include "controls/CChartView.h"

CChartView::CChartView(QWidget *parent) : PlainControl(QStringLiteral("图表: "), parent) {}
