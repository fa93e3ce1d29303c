/*
 * Lets a new password be typed twice, checks it and sends its digest to the service.
 * CPassWordModify itself sends nothing: OnOkButton copies the boxes into the public strings and
 * accepts once the checks pass, and the caller then hands NewPassword to SetUserPassword.
 * ChangeOwnPassword runs this whole path for the logged-in user, taking name and digest from the
 * stored login. The public strings must be filled before DoModal, because OnInitDialog copies them
 * into the boxes.
 */
#include "admin/CPassWordModify.h"

#include "admin/AdminRequests.h"
#include "admin/digest/CMd5Digest.h"
#include "controls/COwnerButton.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "foundation/Session.h"
#include "platform/Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPassWordModify::CPassWordModify(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("339"));
    setWindowTitle(QStringLiteral("修改用户密码"));
    auto *grid = new QGridLayout;
    const auto addBox = [&](const char *id, const QString &label, int row) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(id));
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    m_pUser = addBox("1013", QStringLiteral("用户名:"), 0);
    m_pOld = addBox("1012", QStringLiteral("原密码:"), 1);
    m_pNew = addBox("1011", QStringLiteral("新密码:"), 2);
    m_pRepeat = addBox("1010", QStringLiteral("重复新密码:"), 3);
    // The name is shown for information: OnOkButton does not read this box back, so UserName stays
    // what the caller set.
    m_pUser->setEnabled(false);
    for (QLineEdit *box : {m_pOld, m_pNew, m_pRepeat})
        box->setEchoMode(QLineEdit::Password);

    auto *ok = new COwnerButton(this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setText(QStringLiteral("确定"));
    ok->SetFlat(false);
    ok->setDefault(true);
    ok->SetTooltipText(QStringLiteral("1.非管理员用户只能修改自己的密码。管理员用户才能修改控制其他人的权限"
                                      "2.如果您忘记了您的原密码，您可以找您的系统管理员，让他给你修改密码"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(ok, &QPushButton::clicked, this, &CPassWordModify::OnOkButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
    resize(DialogUnits(0, 0, 184, 153).size());
}

// Gives 1 for an accepted dialog and 0 for any other way of closing, so callers can test it as a
// condition.
int CPassWordModify::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CPassWordModify::OnInitDialog()
{
    // With the design right OnOkButton skips the digest test, so the old password is emptied and
    // its box is locked.
    if (g_nMayDesign != 0) {
        OldPassword.clear();
        m_pOld->setEnabled(false);
    }
    m_pUser->setText(UserName);
    m_pOld->setText(OldPassword);
    m_pNew->setText(NewPassword);
    m_pRepeat->setText(RepeatPassword);
}

void CPassWordModify::OnOkButton()
{
    // The strings are copied before the checks, so after a refused attempt they hold what was
    // typed while the dialog stays open.
    OldPassword = m_pOld->text();
    NewPassword = m_pNew->text();
    RepeatPassword = m_pRepeat->text();
    const auto notice = [this](const QString &text) {
        platform::prompt().messageBox(this, text, QStringLiteral("提示"), platform::MB_OK);
    };
    if (g_nMayDesign == 0 && CMd5Digest().HexDigest(OldPassword) != StoredDigest) {
        notice(QStringLiteral("源密码不正确!"));
        return;
    }
    if (NewPassword != RepeatPassword) {
        notice(QStringLiteral("两次输入密码不一致!"));
        return;
    }
    accept();
}

bool SetUserPassword(QWidget *parent, const QString &userName, const QString &groupLevel,
                     const QString &password)
{
    CSendData request;
    request.Command = REQ_SET_PASSWORD;
    // The digest stays in the request because the same value becomes the stored login digest
    // further down.
    request.KeyField = CMd5Digest().HexDigest(password);
    request.KeyValue = userName;
    request.TableName = groupLevel;
    CGetData reply;
    if (!AdminRequest(request, &reply))
        return false;
    // One's own new password is the one the next re-login sends.
    const StoredLogin login = GetStoredLogin();
    // Name and department must both match: a user of the same name in another department leaves
    // the stored login as it is.
    if (userName == login.UserName && groupLevel == g_strUserLevel)
        SetStoredLogin(login.UserName, request.KeyField);
    platform::prompt().messageBox(parent, QStringLiteral("密码修改成功!"), QStringLiteral("提示"),
                                  platform::MB_OK);
    return true;
}

void ChangeOwnPassword(QWidget *parent)
{
    const StoredLogin login = GetStoredLogin();
    CPassWordModify dialog(parent);
    dialog.UserName = login.UserName;
    // OnOkButton compares the digest of the typed old password with this one, so it has to be set
    // before the dialog runs.
    dialog.StoredDigest = login.PasswordDigest;
    if (dialog.DoModal())
        SetUserPassword(parent, login.UserName, g_strUserLevel, dialog.NewPassword);
}
