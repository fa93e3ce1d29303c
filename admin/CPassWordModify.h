#pragma once
// 修改用户密码: a new password typed twice. A user without the design right must also type his
// current password, whose digest must equal the stored one; an administrator-level user is not
// asked for it. The caller sends the digest of NewPassword.
#include <QDialog>

class QLineEdit;

class CPassWordModify : public QDialog {
    Q_OBJECT
public:
    explicit CPassWordModify(QWidget *parent = nullptr);

    QString StoredDigest; // digest of the current password (not needed for administrators)
    QString UserName;
    QString OldPassword;
    QString NewPassword;
    QString RepeatPassword;

    int DoModal();
    void OnInitDialog();
    void OnOkButton();

private:
    QLineEdit *m_pUser;
    QLineEdit *m_pOld;
    QLineEdit *m_pNew;
    QLineEdit *m_pRepeat;
};

// REQ_SET_PASSWORD with the password's digest for the user of that department, then "密码修改成功!".
// When the user is the one logged in, the login digest becomes the new one, so that a re-login
// still works. False when the request failed (the request path has said why).
bool SetUserPassword(QWidget *parent, const QString &userName, const QString &groupLevel,
                     const QString &password);

// Command 32775 for a user without the design right: his own password, checked against the login
// digest.
void ChangeOwnPassword(QWidget *parent);
