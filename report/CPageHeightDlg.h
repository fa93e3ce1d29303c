#pragma once
// The report height dialog (template 429 "设置报表高度"): sets the paper height of a report
// node's stored template, on which the page generation breaks the pages.
#include <QDialog>

class COwnerButton;
class QLineEdit;

class CPageHeightDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPageHeightDlg(QWidget *parent = nullptr);

    int ReportNodeId = 0;
    int CurrentHeight = 0; // mm
    int NewHeight = 0;     // mm

    int DoModal();
    void OnInitDialog();
    void OnOK();

    COwnerButton *OkButton() const { return m_pOk; }

private:
    QLineEdit *m_pCurrent;
    QLineEdit *m_pNew;
    COwnerButton *m_pOk;
};
