#include "controls/COleContainer.h"

COleContainer::COleContainer(QWidget *parent) : PlainControl(QStringLiteral("OLE: "), parent) {}
