#pragma once
// The OLE container of designed windows (control kind 10), drawn plainly: no embedded objects here.
#include "controls/PlainControl.h"

#include <QString>

class COleContainer : public PlainControl {
    Q_OBJECT
public:
    explicit COleContainer(QWidget *parent = nullptr);

    // Design values besides Name (Str1) and Hidden, loaded from the design record before
    // CreateCtrl.
    int Role = 0;  // Int5: 0 submit, 1 display only
};
