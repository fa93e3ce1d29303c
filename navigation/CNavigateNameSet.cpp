/*
 * Asks for a panel name and keeps the dialog open until the name is acceptable or the user
 * cancels. The caller sets Name and OtherNames before DoModal, and reads Name back when it returns
 * 1.
 */
#include "navigation/CNavigateNameSet.h"

#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNavigateNameSet::CNavigateNameSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("289"));
    setWindowTitle(QStringLiteral("面板名称设置"));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("1010"));
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CNavigateNameSet::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请为新面板起一个不同于其他面板的名称"), this));
    layout->addWidget(m_pEdit);
    layout->addLayout(buttons.layout);
}

int CNavigateNameSet::DoModal()
{
    m_pEdit->setText(Name);
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CNavigateNameSet::OnOK()
{
    // Outer blanks are dropped before both checks, so a name of blanks counts as empty and " A "
    // clashes with an existing "A".
    const QString name = m_pEdit->text().trimmed();
    if (name.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("面板名称不能为空"), QStringLiteral("警告"),
                                      platform::MB_OK);
        return;
    }
    if (OtherNames.contains(name)) {
        platform::prompt().messageBox(this, QStringLiteral("已有同名的面板,请换一个名称"),
                                      QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // Name changes on this path alone, so after a refusal or a cancel it still holds the caller's
    // value.
    Name = name;
    accept();
}
