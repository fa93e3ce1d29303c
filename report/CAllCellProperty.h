#pragma once
// The common properties of several cells (template 276 "单元格公共属性设置"): alignment, borders,
// and optionally a font, a picture, a border colour and a background colour for every cell the
// designer lists. Every radio and check starts cleared.
#include "data/CSerialFont.h"
#include "report/CellStyleControls.h"

#include <QDialog>

class CReportCell;

class CAllCellProperty : public QDialog {
    Q_OBJECT
public:
    explicit CAllCellProperty(QWidget *parent = nullptr);

    int HAlign = 0;
    int VAlign = 0;
    int LeftLine = 0;
    int TopLine = 0;
    int RightLine = 0;
    int BottomLine = 0;
    CSerialFont Font;
    int FontChosen = 0;
    QString Picture;
    int PictureChosen = 0;
    int LineColor = 0;
    int LineColorChosen = 0;
    int BackColor = 0xFFFFFF;
    int BackColorChosen = 0;

    int DoModal();
    void OnOK();
    // Writes the dialog's result into one cell.
    void ApplyTo(CReportCell &cell) const;

    const CellStyleControls &Style() const { return m_style; }

private:
    CellStyleControls m_style;
};
