/*
 * Lets the user edit a CPictureCh: name, role, hidden flag and the way the image is fitted. Run
 * filters by control type, DoModal fills the widgets and runs the dialog, and OnOK stores their
 * state in the picture. The widgets hold the changes until then, so closing by the exit button
 * leaves the picture as it was.
 */
#include "designer/CPictureProperty.h"

#include "controls/CPictureCh.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CPictureProperty::CPictureProperty(CPictureCh *picture, QWidget *parent)
    : QDialog(parent), m_pPicture(picture)
{
    setObjectName(QStringLiteral("206"));
    setWindowTitle(QStringLiteral("PictureBox属性设置"));
    m_pName = NamedLineEdit(this, QStringLiteral("name"));
    m_pRole = NamedDropList(this, QStringLiteral("role"), SubmitFirstRoles());
    m_pHidden = NamedCheckBox(this, QStringLiteral("hidden"), QStringLiteral("控件隐藏"));
    m_pKeepAspect = NamedRadioButton(this, QStringLiteral("keepAspect"), QStringLiteral("按图像比例显示"));
    m_pFitWindow = NamedRadioButton(this, QStringLiteral("fitWindow"), QStringLiteral("按窗口比例显示"));

    auto *basics = new QGroupBox(QStringLiteral("基本参数"), this);
    auto *form = new QFormLayout(basics);
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    form->addRow(QStringLiteral("控件作为:"), m_pRole);
    form->addRow(m_pHidden);
    // Radio buttons under one parent exclude each other. Placing both in this group box makes them
    // one pair, so checking one clears the other.
    auto *fitting = new QGroupBox(QStringLiteral("图像显示"), this);
    auto *radios = new QHBoxLayout(fitting);
    radios->addWidget(m_pKeepAspect);
    radios->addWidget(m_pFitWindow);
    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    connect(buttons.ok, &QPushButton::clicked, this, &CPictureProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(basics);
    layout->addWidget(fitting);
    layout->addLayout(buttons.layout);
}

bool CPictureProperty::Run(QWidget *control, CDlgView *view)
{
    auto *picture = qobject_cast<CPictureCh *>(control);
    if (!picture)
        return false;
    CPictureProperty dialog(picture, view);
    return dialog.DoModal() == 1;
}

int CPictureProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// With no picture the fields stay unfilled and neither radio button is checked. Otherwise exactly
// one is checked: KeepAspect 0 selects the window fit, another value the image ratio.
void CPictureProperty::OnInitDialog()
{
    if (!m_pPicture)
        return;
    m_pName->setText(m_pPicture->Name);
    m_pRole->setCurrentIndex(m_pPicture->Role);
    SetChecked(m_pHidden, m_pPicture->Hidden);
    (m_pPicture->KeepAspect != 0 ? m_pKeepAspect : m_pFitWindow)->setChecked(true);
}

void CPictureProperty::OnOK()
{
    if (m_pPicture) {
        m_pPicture->Name = m_pName->text();
        m_pPicture->Role = m_pRole->currentIndex();
        m_pPicture->Hidden = CheckedValue(m_pHidden);
        // Reading one button of the pair is enough. The flag is normalised on the way: a stored 2
        // checks the ratio button and comes back as 1.
        m_pPicture->KeepAspect = m_pKeepAspect->isChecked() ? 1 : 0;
    }
    accept();
}
