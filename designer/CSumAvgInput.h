#pragma once
// 导入合计平均控件: asks for a grid and shows its sums and averages ("name-field" items joined by
// ";"), which the user may edit. A grid without either is refused. The dialog changes nothing;
// the canvas places the controls from its answer.
#include <QDialog>
#include <QString>

class CDlgView;
class QComboBox;
class QLineEdit;

class CSumAvgInput : public QDialog {
    Q_OBJECT
public:
    explicit CSumAvgInput(CDlgView *view, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnSelectGrid();
    void OnOK();

    QString GridName;
    QString SumText;
    QString AvgText;

private:
    CDlgView *m_pView;
    QComboBox *m_pGrid;   // 1002
    QLineEdit *m_pSums;   // 1010
    QLineEdit *m_pAvgs;   // 1011
    // The grid's own lists as last loaded: what the refusal looks at, whatever was typed.
    QString m_strLoadedSums;
    QString m_strLoadedAvgs;
};
