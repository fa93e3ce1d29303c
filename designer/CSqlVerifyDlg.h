#pragma once
// 操作前验证: one pre-check of a button's or row operation's list (name, moment, engine,
// statement, prompt type, prompt condition, prompt text). The caller sets the fields, runs the
// dialog and reads them back after OK; the moment is shown but every writer stores moment 9.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CSqlVerifyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSqlVerifyDlg(QWidget *parent = nullptr);

    QString Name;
    int Moment = -1;          // index of the moment list, -1 none
    int Engine = -1;          // CalcEngine 0 JavaScript, 1 SQL, -1 none
    QString Statement;
    int TipType = -1;         // 0 是否, 1 确定, -1 none
    int TipCondition = -1;    // 0 to 3, -1 none
    QString TipContents;

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    QLineEdit *m_pName;
    QComboBox *m_pMoment;
    QComboBox *m_pEngine;
    QPlainTextEdit *m_pStatement;
    QComboBox *m_pTipType;
    QComboBox *m_pTipCondition;
    QPlainTextEdit *m_pTipContents;
};
