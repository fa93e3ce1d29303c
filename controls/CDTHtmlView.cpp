#include "controls/CDTHtmlView.h"

CDTHtmlView::CDTHtmlView(QWidget *parent) : PlainControl(QStringLiteral("地图: "), parent) {}
