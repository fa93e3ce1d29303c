/*
 * Asks for one of two database kinds and hands the choice back in Kind. DoModal checks the radio
 * button that matches Kind, and OnOK writes the selection back, so a cancelled dialog leaves Kind
 * unchanged.
 */
#include "admin/CDatabaseSel.h"

#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDatabaseSel::CDatabaseSel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("424"));
    setWindowTitle(QStringLiteral("数据库类型"));
    auto *group = new QGroupBox(QStringLiteral("请选择要创建的系统数据库类型"), this);
    m_pAccess = new QRadioButton(QStringLiteral("Access数据库"), group);
    m_pAccess->setObjectName(QStringLiteral("1012"));
    m_pSqlServer = new QRadioButton(QStringLiteral("SQL Server数据库"), group);
    m_pSqlServer->setObjectName(QStringLiteral("1013"));
    auto *radios = new QVBoxLayout(group);
    radios->addWidget(m_pAccess);
    radios->addWidget(m_pSqlServer);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CDatabaseSel::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.layout);
}

int CDatabaseSel::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CDatabaseSel::OnInitDialog()
{
    // With a Kind other than 0 or 1 neither line checks a button.
    m_pAccess->setChecked(Kind == 0);
    m_pSqlServer->setChecked(Kind == 1);
}

void CDatabaseSel::OnOK()
{
    // Anything but the first button counts as 1, including no selection at all.
    Kind = m_pAccess->isChecked() ? 0 : 1;
    accept();
}
