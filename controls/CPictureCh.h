#pragma once
// The picture of designed windows (control kind 9): a frame that shows a picture, drawn plainly.
#include "controls/PlainControl.h"

#include <QString>

class CPictureCh : public PlainControl {
    Q_OBJECT
public:
    explicit CPictureCh(QWidget *parent = nullptr);

    // Design values besides Name (Str1) and Hidden, loaded from the design record before
    // CreateCtrl.
    int Role = 0;        // Int5: 0 submit, 1 display only
    int KeepAspect = 1;  // Ext2: 1 the picture keeps its proportions, 0 it fills the window
};
