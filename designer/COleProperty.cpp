/*
 * Shows and changes three properties of a COleContainer. Run accepts the control only if it has
 * that type, DoModal loads the fields before the modal loop starts, and OnOK copies them back and
 * closes with acceptance. Leaving by the other button writes nothing.
 */
#include "designer/COleProperty.h"

#include "controls/COleContainer.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

COleProperty::COleProperty(COleContainer *container, QWidget *parent)
    : QDialog(parent), m_pContainer(container)
{
    setObjectName(QStringLiteral("207"));
    setWindowTitle(QStringLiteral("OLE属性设置"));
    m_pName = NamedLineEdit(this, QStringLiteral("name"));
    m_pRole = NamedDropList(this, QStringLiteral("role"), SubmitFirstRoles());
    m_pHidden = NamedCheckBox(this, QStringLiteral("hidden"), QStringLiteral("控件隐藏"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    form->addRow(QStringLiteral("控件作为:"), m_pRole);
    form->addRow(m_pHidden);
    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    connect(buttons.ok, &QPushButton::clicked, this, &COleProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

// The view is used only as the dialog's parent here; the true result tells the caller that the
// values were applied.
bool COleProperty::Run(QWidget *control, CDlgView *view)
{
    auto *container = qobject_cast<COleContainer *>(control);
    if (!container)
        return false;
    COleProperty dialog(container, view);
    return dialog.DoModal() == 1;
}

int COleProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Without a container the fields keep their initial state, and OnOK then closes the dialog without
// writing.
void COleProperty::OnInitDialog()
{
    if (!m_pContainer)
        return;
    m_pName->setText(m_pContainer->Name);
    // Role is the position in the SubmitFirstRoles list, in both directions, so reordering that
    // list would change the meaning of stored roles.
    m_pRole->setCurrentIndex(m_pContainer->Role);
    SetChecked(m_pHidden, m_pContainer->Hidden);
}

void COleProperty::OnOK()
{
    if (m_pContainer) {
        m_pContainer->Name = m_pName->text();
        m_pContainer->Role = m_pRole->currentIndex();
        m_pContainer->Hidden = CheckedValue(m_pHidden);
    }
    accept();
}
