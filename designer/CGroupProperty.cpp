/*
 * Builds a modal form for one group box and copies values both ways between the form and the box.
 * Run filters the control, then DoModal loads the fields through OnInitDialog before showing them.
 * Only OnOK writes to the box, so a dialog closed without it leaves the box unchanged.
 */
#include "designer/CGroupProperty.h"

#include "controls/CGroupBox.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CGroupProperty::CGroupProperty(CGroupBox *group, QWidget *parent) : QDialog(parent), m_pGroup(group)
{
    setObjectName(QStringLiteral("196"));
    setWindowTitle(QStringLiteral("GroupBox属性设置"));
    m_pName = NamedLineEdit(this, QStringLiteral("name"));
    m_pCaption = NamedLineEdit(this, QStringLiteral("caption"));
    m_pValType = NamedDropList(this, QStringLiteral("valType"),
                               {QStringLiteral("无值"), QStringLiteral("单选值"), QStringLiteral("多选值")});
    m_pHidden = NamedCheckBox(this, QStringLiteral("hidden"), QStringLiteral("控件隐藏"));
    m_pSaveFirst = NamedCheckBox(this, QStringLiteral("saveFirst"), QStringLiteral("前排保存"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称："), m_pName);
    form->addRow(QStringLiteral("窗口标题："), m_pCaption);
    form->addRow(QStringLiteral("取值类型:"), m_pValType);
    form->addRow(m_pHidden);
    form->addRow(m_pSaveFirst);
    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    connect(buttons.ok, &QPushButton::clicked, this, &CGroupProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

bool CGroupProperty::Run(QWidget *control, CDlgView *view)
{
    auto *group = qobject_cast<CGroupBox *>(control);
    // A null control and a control of another class both end here, because qobject_cast yields
    // null for either; the caller gets the same false as for a cancelled dialog.
    if (!group)
        return false;
    CGroupProperty dialog(group, view);
    return dialog.DoModal() == 1;
}

int CGroupProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CGroupProperty::OnInitDialog()
{
    if (!m_pGroup)
        return;
    m_pName->setText(m_pGroup->m_strName);
    m_pCaption->setText(m_pGroup->m_strCaption);
    // The entry's position is the stored value, so the order of the three texts given to
    // m_pValType must stay: mode 1 shows 单选值, and OnOK stores 1 again for it.
    m_pValType->setCurrentIndex(m_pGroup->m_nChoiceMode);
    SetChecked(m_pHidden, m_pGroup->m_nHidden);
    SetChecked(m_pSaveFirst, m_pGroup->SaveFirst);
}

void CGroupProperty::OnOK()
{
    // Without a group nothing is written, yet the dialog still closes as accepted and DoModal
    // returns 1.
    if (m_pGroup) {
        m_pGroup->m_strName = m_pName->text();
        m_pGroup->m_strCaption = m_pCaption->text();
        m_pGroup->m_nChoiceMode = m_pValType->currentIndex();
        m_pGroup->m_nHidden = CheckedValue(m_pHidden);
        m_pGroup->SaveFirst = CheckedValue(m_pSaveFirst);
    }
    accept();
}
