#pragma once
// 新增用户 / 用户名更改: the name of a new user or the new name of a user. OK accepts a name that
// is not empty, differs from the old one when renaming and no user of any department has.
#include <QDialog>

class QLabel;
class QLineEdit;

class CUserModify : public QDialog {
    Q_OBJECT
public:
    explicit CUserModify(QWidget *parent = nullptr);

    int Mode = 0;     // 0 add a user, 1 rename one
    QString UserName; // rename: the old name on entry; on OK the accepted name

    int DoModal();
    void OnInitDialog();
    void OnOkButton();

private:
    QLineEdit *m_pName;
    QLabel *m_pPrompt;
};
