#pragma once
// SQL计算: one SQL calculation of a control: its statement, moment (5-8), the control whose data
// it fills and the field replacements (Shift). The caller sets the view, the candidate result
// controls and, to edit, the stored values; after OK it reads name, statement, moment, result
// control and replacements.
#include <QDialog>
#include <QString>

class CDlgView;
class CEditListCtrl;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CSqlCalDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSqlCalDlg(QWidget *parent = nullptr);

    bool NameLocked = false;
    CDlgView *View = nullptr;
    QString Name;
    int Number = 0;
    QString Statement;
    int Moment = -1;           // 5-8, -1 none
    QString ResultCtrl;
    QString Shift;             // "replaced=replacement;..."
    QString CandidateResults;  // names joined by ";"

    int DoModal();
    void OnInitDialog();
    void OnOK();

    // The replacement rows for a result control, and the replacement choices of the statement.
    void FillReplacedFields(const QString &resultCtrl);
    void FillReplacementChoices();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_bStatementChanged = false;
    QLineEdit *m_pName;
    QLineEdit *m_pNumber;
    QPlainTextEdit *m_pStatement;
    QComboBox *m_pMoment;
    QComboBox *m_pResult;
    CEditListCtrl *m_pShift;
};
