#include "controls/CObjectHtml.h"

CObjectHtml::CObjectHtml(QWidget *parent) : PlainControl(QStringLiteral("HTML: "), parent) {}
