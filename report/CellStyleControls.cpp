/*
 * Builds the alignment, border, colour, font and picture controls for a cell's style, and provides
 * the file and colour choosers that go with them. MakeCellStyleControls creates the widgets as
 * children of the dialog and returns pointers to them; the dialog then sets and reads the
 * alignments through the accessors. The choosers write to their output only when they return true.
 */
#include "report/CellStyleControls.h"

#include "platform/Prompt.h"
#include "shell/TextStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// A button group reports -1 while nothing is checked; the caller's fallback is returned then.
int CellStyleControls::horizontalAlign(int fallback) const
{
    const int id = horizontal->checkedId();
    return id >= 0 ? id : fallback;
}

int CellStyleControls::verticalAlign(int fallback) const
{
    const int id = vertical->checkedId();
    return id >= 0 ? id : fallback;
}

// An index without a button is ignored, and that row keeps its present choice.
void CellStyleControls::setAlign(int h, int v)
{
    if (QAbstractButton *button = horizontal->button(h))
        button->setChecked(true);
    if (QAbstractButton *button = vertical->button(v))
        button->setChecked(true);
}

CellStyleControls MakeCellStyleControls(QWidget *dialog)
{
    CellStyleControls c;
    const auto radio = [dialog](int id, const QString &text) {
        auto *button = new QRadioButton(text, dialog);
        button->setObjectName(QString::number(id));
        return button;
    };
    auto *alignBox = new QGroupBox(QStringLiteral("对齐方式"), dialog);
    auto *alignGrid = new QGridLayout(alignBox);
    // Both rows of radio buttons sit in the same box. Separate groups make each row exclusive on
    // its own, so that choosing a vertical position does not uncheck the horizontal one.
    c.horizontal = new QButtonGroup(dialog);
    c.vertical = new QButtonGroup(dialog);
    const QList<QPair<int, QString>> across{
        {1013, QStringLiteral("居左")}, {1014, QStringLiteral("居中")}, {1015, QStringLiteral("居右")}};
    // The order of this list matters, not the control numbers: the loop index becomes the group id
    // and thus the alignment value. Control 1018 is 0, 1016 is 1 and 1017 is 2.
    const QList<QPair<int, QString>> down{
        {1018, QStringLiteral("居上")}, {1016, QStringLiteral("居中")}, {1017, QStringLiteral("居下")}};
    for (int i = 0; i < 3; ++i) {
        QRadioButton *h = radio(across[i].first, across[i].second);
        c.horizontal->addButton(h, i);
        alignGrid->addWidget(h, 0, i);
        QRadioButton *v = radio(down[i].first, down[i].second);
        c.vertical->addButton(v, i);
        alignGrid->addWidget(v, 1, i);
    }
    const auto check = [dialog](int id, const QString &text) {
        auto *box = new QCheckBox(text, dialog);
        box->setObjectName(QString::number(id));
        return box;
    };
    auto *lineBox = new QGroupBox(QStringLiteral("边框"), dialog);
    auto *lineGrid = new QGridLayout(lineBox);
    c.left = check(1039, QStringLiteral("左边框显示"));
    c.right = check(1040, QStringLiteral("右边框显示"));
    c.top = check(1041, QStringLiteral("上边框显示"));
    c.bottom = check(1042, QStringLiteral("下边框显示"));
    lineGrid->addWidget(c.left, 0, 0);
    lineGrid->addWidget(c.right, 0, 1);
    lineGrid->addWidget(c.top, 1, 0);
    lineGrid->addWidget(c.bottom, 1, 1);
    const auto button = [dialog](int id, const QString &text) {
        auto *b = new QPushButton(text, dialog);
        b->setObjectName(QString::number(id));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // open one of these choosers.
        b->setAutoDefault(false);
        return b;
    };
    c.backColour = button(1001, QStringLiteral("背景色"));
    c.lineColour = button(1004, QStringLiteral("边框颜色"));
    c.font = button(1005, QStringLiteral("字体设置"));
    c.picture = button(1006, QStringLiteral("背景图像设置"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {c.backColour, c.lineColour, c.font, c.picture})
        buttons->addWidget(b);
    // This layout has no parent yet. The caller has to place it in the dialog's own layout.
    auto *layout = new QVBoxLayout;
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(alignBox);
    boxes->addWidget(lineBox);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    c.layout = layout;
    return c;
}

// Hands over the file's raw bytes without decoding them, so a file that is not an image is
// accepted here. Cancelling or a failed open returns false and leaves the bytes unchanged.
bool ChooseCellPicture(QWidget *owner, QByteArray *bytes)
{
    const QString path = platform::prompt().openFileName(
        owner, QString(), QString(),
        QStringLiteral("jpg Files (*.jpg);;BMP Files (*.bmp);;All Files (*)"));
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

bool ChooseCellColour(QWidget *owner, int *colorRef)
{
    QColor colour = ColorFromColorRef(*colorRef);
    if (!platform::prompt().chooseColor(owner, &colour))
        return false;
    *colorRef = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    return true;
}
