#pragma once
// 表格操作: one row operation of a grid: the text under "字段", its icon (0-8) and tip, the
// pre-checks run before it, its statement with the tips of success and failure, and the messages
// sent afterwards.
#include "grid/GridRowOperation.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

class BehaviourListPanel;
class CDlgView;
class CGridCtrl;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CGridOprateDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGridOprateDlg(QWidget *parent = nullptr);

    CDlgView *View = nullptr;
    CGridCtrl *Grid = nullptr;
    // The operation being edited (-1: a new one); the caller puts its texts in Operation.
    int Index = -1;
    GridRowOperation Operation;

    int DoModal();
    void OnInitDialog();
    void OnOK();

    BehaviourListPanel *VerifyPanel() const { return m_pVerify; }
    BehaviourListPanel *MessagePanel() const { return m_pMessages; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_pField;
    QComboBox *m_pIcon;
    QLineEdit *m_pTip;
    BehaviourListPanel *m_pVerify;
    QPlainTextEdit *m_pSql;
    QLineEdit *m_pSuccess;
    QLineEdit *m_pFailed;
    BehaviourListPanel *m_pMessages;
    QList<QPixmap> m_Images;
};
