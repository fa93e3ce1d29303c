#include "controls/CPictureCh.h"

CPictureCh::CPictureCh(QWidget *parent) : PlainControl(QStringLiteral("图像: "), parent) {}
