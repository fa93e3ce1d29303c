/*
 * Small modal form that copies Title and Tip into two edits, runs, and copies them back only when
 * OK is pressed.
 */
#include "designer/CTemplateDlg.h"

#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CTemplateDlg::CTemplateDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("243"));
    setWindowTitle(QStringLiteral("选项页设置"));
    m_pTitle = new QLineEdit(this);
    m_pTitle->setObjectName(QStringLiteral("title"));
    m_pTip = new QLineEdit(this);
    m_pTip->setObjectName(QStringLiteral("tip"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("选项页标题"), m_pTitle);
    form->addRow(QStringLiteral("选项页提示"), m_pTip);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CTemplateDlg::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CTemplateDlg::DoModal()
{
    // Loaded on each run, so the caller must set both members before this call; left unset, as
    // when a page is added, the edits open empty.
    m_pTitle->setText(Title);
    m_pTip->setText(Tip);
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// The only place the members are written, so after a cancel they still hold what the caller put
// in.
void CTemplateDlg::OnOK()
{
    Title = m_pTitle->text();
    Tip = m_pTip->text();
    accept();
}
