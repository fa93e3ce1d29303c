/*
 * Collects alignment, borders, font, picture and colours once so that the same settings can be
 * copied into any number of report cells. The font, picture and colour buttons store a choice and
 * raise its flag at once, while OnOK reads the alignment and border controls into the public
 * members. ApplyTo works from those members alone, so it belongs after DoModal has returned 1.
 */
#include "report/CAllCellProperty.h"

#include "data/Base64.h"
#include "platform/Prompt.h"
#include "report/DesignDialogParts.h"
#include "report/core/CReportCell.h"
#include "report/core/ReportCodes.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QFont>
#include <QPushButton>
#include <QVBoxLayout>

CAllCellProperty::CAllCellProperty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("276"));
    setWindowTitle(QStringLiteral("单元格公共属性设置"));
    m_style = MakeCellStyleControls(this);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_style.layout);
    layout->addLayout(buttons.layout);
    connect(m_style.backColour, &QPushButton::clicked, this, [this] {
        if (ChooseCellColour(this, &BackColor))
            BackColorChosen = 1;
    });
    connect(m_style.lineColour, &QPushButton::clicked, this, [this] {
        if (ChooseCellColour(this, &LineColor))
            LineColorChosen = 1;
    });
    connect(m_style.font, &QPushButton::clicked, this, [this] {
        // Only the face name seeds the font dialog; the other attributes start from QFont's
        // defaults.
        QFont chosen(Font.GetLogFont().FaceName());
        if (!platform::prompt().chooseFont(this, &chosen))
            return;
        SetChosenFont(Font, chosen);
        FontChosen = 1;
    });
    connect(m_style.picture, &QPushButton::clicked, this, [this] {
        QByteArray bytes;
        if (!ChooseCellPicture(this, &bytes))
            return;
        // An empty result still counts as a choice: ApplyTo then empties the cell's picture and
        // makes it an image cell.
        Picture = bytes.isEmpty() ? QString() : EncodeBase64(bytes);
        PictureChosen = 1;
    });
    connect(buttons.ok, &QPushButton::clicked, this, &CAllCellProperty::OnOK);
}

int CAllCellProperty::DoModal()
{
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CAllCellProperty::OnOK()
{
    HAlign = m_style.horizontalAlign(0);
    VAlign = m_style.verticalAlign(0);
    LeftLine = m_style.left->isChecked() ? 1 : 0;
    RightLine = m_style.right->isChecked() ? 1 : 0;
    TopLine = m_style.top->isChecked() ? 1 : 0;
    BottomLine = m_style.bottom->isChecked() ? 1 : 0;
    accept();
}

// Only face, height, weight and colour of a chosen font reach the cells.
void CAllCellProperty::ApplyTo(CReportCell &cell) const
{
    // Alignment and borders have no chosen flag, so they overwrite the cell even when the user
    // left them alone; an unchecked border removes a line the cell had.
    cell.HAlign = HAlign;
    cell.VAlign = VAlign;
    cell.LeftLine = LeftLine;
    cell.TopLine = TopLine;
    cell.RightLine = RightLine;
    cell.BottomLine = BottomLine;
    if (FontChosen)
        Font.CopyTo(cell.Font);
    if (PictureChosen) {
        cell.Picture = Picture;
        // Picture and type change together, so a text cell becomes an image cell here.
        cell.Type = CELL_IMAGE;
    }
    if (LineColorChosen)
        cell.LineColor = LineColor;
    if (BackColorChosen)
        cell.BackColor = BackColor;
}
