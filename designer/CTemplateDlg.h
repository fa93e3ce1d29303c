#pragma once
// 选项页设置: a tab page's title and tip text, preset by the caller and read back after OK;
// neither is checked. Object names: the dialog "243", "title", "tip", "确定" "1", "取消" "2".
#include <QDialog>

class QLineEdit;

class CTemplateDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTemplateDlg(QWidget *parent = nullptr);

    QString Title;
    QString Tip;

    int DoModal();
    void OnOK();

private:
    QLineEdit *m_pTitle;
    QLineEdit *m_pTip;
};
