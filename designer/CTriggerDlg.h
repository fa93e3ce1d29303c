#pragma once
// 触发器设置: one trigger of a control (name, moment, statement). The caller sets the fields,
// runs the dialog and reads them back after OK; an existing trigger is edited with its name
// locked, because an update finds its row by the name.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CTriggerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTriggerDlg(QWidget *parent = nullptr);

    bool NameLocked = false;
    QString Name;
    int Moment = -1; // TriggerMoment code 0-7, -1 none
    QString Statement;

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    QLineEdit *m_pName;
    QComboBox *m_pMoment;
    QPlainTextEdit *m_pStatement;
};

// The eight moment texts in code order.
QStringList TriggerMomentTexts();
