#pragma once
// Chart属性设置: the property dialog of a chart. The chart draws one grid of the window: the
// dialog picks that grid, the chart type, the X label field and the drawn numeric fields with
// their colours (from the grid's statement run for one record), the value direction, the legend,
// the label angle, the coordinate system, the captions and the hidden flag. OK writes the chart
// only when every check passes.
#include <QDialog>

class CChartView;
class CColorListBox;
class CDlgView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CChartProperty : public QDialog {
    Q_OBJECT
public:
    CChartProperty(CChartView *chart, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when closed with OK.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    // Both field lists again from the chosen grid's statement, then the stored X field and
    // drawn fields re-selected.
    void FillFieldLists();
    void OnOK();

    // The chart types of the seven type buttons (1012 to 1018), in order.
    static const int ChartTypes[7];

private:
    CChartView *m_pChart;
    CDlgView *m_pView;
    QLineEdit *m_pName;         // 1021
    QComboBox *m_pGrid;         // 1004
    QComboBox *m_pGetData;      // 1005
    QLineEdit *m_pCaption;      // 1010
    QComboBox *m_pLegend;       // 1024
    QComboBox *m_pCoordinate;   // 1026
    QComboBox *m_pAngle;        // 1025
    QLineEdit *m_pXCaption;     // 1011
    QLineEdit *m_pYCaption;     // 1019
    QCheckBox *m_pHidden;       // 1039
    QRadioButton *m_pTypes[7];  // 1012 to 1018
    QComboBox *m_pSignField;    // 1002, sorted
    CColorListBox *m_pValueFields; // 1000
};
