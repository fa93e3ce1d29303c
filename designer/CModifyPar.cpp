/*
 * Asks for one line of text in a modal dialog. The caller sets the public strings, DoModal copies
 * them into the widgets, and OnOK brings the text back in EnteredText.
 */
#include "designer/CModifyPar.h"

#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CModifyPar::CModifyPar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("258"));
    setWindowTitle(QStringLiteral("节点名称"));
    m_pPrompt = new QLabel(QStringLiteral("请输入名称:"), this);
    m_pEntry = new QLineEdit(this);
    m_pEntry->setObjectName(QStringLiteral("1000"));
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CModifyPar::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pPrompt);
    layout->addWidget(m_pEntry);
    layout->addLayout(buttons.layout);
}

int CModifyPar::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CModifyPar::OnInitDialog()
{
    m_pEntry->setText(EnteredText);
    // With the preset text selected and focused, typing replaces it at once.
    m_pEntry->selectAll();
    m_pEntry->setFocus();
    // The label takes the caller's prompt even when it is empty.
    m_pPrompt->setText(Prompt);
    if (!Caption.isEmpty())
        setWindowTitle(Caption);
}

// EnteredText is overwritten before the check, so a refused empty entry followed by Cancel leaves
// it empty; callers should use it only after DoModal returned 1. Text made of spaces passes,
// because only the length counts.
void CModifyPar::OnOK()
{
    EnteredText = m_pEntry->text();
    if (EnteredText.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("数据不能为空"), QString(), platform::MB_OK);
        return;
    }
    accept();
}
