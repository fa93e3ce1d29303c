#pragma once
// The controls both cell dialogs share: the alignment radios (1013-1015 horizontal, 1018/1016/
// 1017 vertical), the border checks (1039-1042) and the buttons 背景色 (1001), 边框颜色 (1004),
// 字体设置 (1005) and 背景图像设置 (1006).
#include <QString>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QWidget;
class QLayout;

struct CellStyleControls {
    QButtonGroup *horizontal = nullptr; // ids 0, 1, 2
    QButtonGroup *vertical = nullptr;
    QCheckBox *left = nullptr;
    QCheckBox *right = nullptr;
    QCheckBox *top = nullptr;
    QCheckBox *bottom = nullptr;
    QPushButton *backColour = nullptr;
    QPushButton *lineColour = nullptr;
    QPushButton *font = nullptr;
    QPushButton *picture = nullptr;
    QLayout *layout = nullptr;

    // The checked radio's alignment, or fallback when none is checked.
    int horizontalAlign(int fallback) const;
    int verticalAlign(int fallback) const;
    void setAlign(int horizontal, int vertical);
};

CellStyleControls MakeCellStyleControls(QWidget *dialog);

// Asks for a picture file (jpg, bmp or any) and reads it whole; false when none was chosen or it
// could not be read.
bool ChooseCellPicture(QWidget *owner, QByteArray *bytes);
// Asks for a colour starting at a Windows colour value; false when cancelled.
bool ChooseCellColour(QWidget *owner, int *colorRef);
