/*
 * Asks for a user name and hands it back in UserName once it has passed the checks. The caller
 * sets Mode, and for a rename UserName, before DoModal; the dialog itself only queries the user
 * list, so storing the name is left to the caller.
 */
#include "admin/CUserModify.h"

#include "admin/AdminRequests.h"
#include "foundation/SafeLiteral.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CUserModify::CUserModify(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("338"));
    setWindowTitle(QStringLiteral("新增用户"));
    m_pPrompt = new QLabel(QStringLiteral("请输入新用户名称:"), this);
    m_pPrompt->setObjectName(QStringLiteral("1067"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1010"));
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CUserModify::OnOkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pPrompt);
    layout->addWidget(m_pName);
    layout->addLayout(buttons.layout);
    resize(DialogUnits(0, 0, 186, 90).size());
}

int CUserModify::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Adding a user keeps the texts set by the constructor.
void CUserModify::OnInitDialog()
{
    if (Mode != 1)
        return;
    m_pName->setText(UserName);
    m_pPrompt->setText(QStringLiteral("请在此更改用户名"));
    setWindowTitle(QStringLiteral("用户名更改"));
}

void CUserModify::OnOkButton()
{
    const QString name = m_pName->text();
    const auto notice = [this](const QString &text) {
        platform::prompt().messageBox(this, text, QStringLiteral("提示"), platform::MB_OK);
    };
    if (name.isEmpty()) {
        notice(QStringLiteral("请输入用户名"));
        return;
    }
    // Comes before the query, which would find the user's own record and report the name as taken.
    if (Mode == 1 && name == UserName) {
        notice(QStringLiteral("新用户名与原用户名相同"));
        return;
    }
    int count = 0;
    // A false result means the query failed; only a successful one with count 0 shows that the
    // name is free.
    if (!AdminQuery(QStringLiteral("select * from UserList where UserName=%1").arg(SqlStringLiteral(name)),
                    nullptr, &count)) {
        notice(QStringLiteral("访问数据库失败"));
        return;
    }
    if (count > 0) {
        notice(QStringLiteral("已有同名用户,请为新用户更改一个名称!"));
        return;
    }
    // Set only here, so a refused or cancelled entry leaves UserName unchanged.
    UserName = name;
    accept();
}
