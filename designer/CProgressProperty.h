#pragma once
// 进度条属性: the property dialog of a batch-progress bar: its name, hidden flag, the eight
// statements of its job and the five controls of the window (labels, edit boxes, drop-down lists)
// that show its range, progress, tip and success and failure counts.
#include <QDialog>

class CDlgView;
class CProgress;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CProgressProperty : public QDialog {
    Q_OBJECT
public:
    // The dialog's controls have no resource ids: each is named after the member it edits
    // ("Name", "Hidden", "PrepareSql", ..., "RangeCtrl", ...).
    static const char *const StatementIds[8];
    static const char *const ControlIds[5];

    CProgressProperty(CProgress *progress, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when closed with OK.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CProgress *m_pProgress;
    CDlgView *m_pView;
    QLineEdit *m_pName;
    QCheckBox *m_pHidden;
    QPlainTextEdit *m_pStatements[8];
    QComboBox *m_pControls[5];
};
