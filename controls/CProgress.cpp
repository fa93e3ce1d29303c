#include "controls/CProgress.h"

CProgress::CProgress(QWidget *parent) : PlainControl(QStringLiteral("进度条: "), parent) {}
