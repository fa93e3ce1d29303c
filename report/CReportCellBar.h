#pragma once
// The report designer's dialog bar (template 323): the current cell's rectangle, its four border
// flags and its two text alignments. The view fills it and writes every change back to the cell.
#include <QWidget>

class CReportCell;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CReportCellBar : public QWidget {
    Q_OBJECT
public:
    enum ControlId {
        IDC_CELL_LEFT = 1010,
        IDC_CELL_RIGHT = 1011,
        IDC_CELL_TOP = 1012,
        IDC_CELL_BOTTOM = 1013,
        IDC_LEFT_LINE = 1016,
        IDC_RIGHT_LINE = 1017,
        IDC_TOP_LINE = 1018,
        IDC_BOTTOM_LINE = 1019,
        IDC_HALIGN = 1002,
        IDC_VALIGN = 1003,
    };

    explicit CReportCellBar(QWidget *parent = nullptr);

    // Shows the cell (top and bottom as magnitudes), or empties every control; emits nothing.
    void Fill(const CReportCell *cell);
    // Writes the value of one control into the cell (top and bottom negated).
    void WriteBack(int id, CReportCell &cell) const;

    QLineEdit *Edit(int id) const;
    QCheckBox *Check(int id) const;
    QComboBox *List(int id) const;

signals:
    // The user changed the control with this id.
    void changed(int id);
};
