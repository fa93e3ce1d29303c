/*
 * Edits the name, the allow-empty and hidden flags and the role of a CRichEditCh. Run rejects
 * controls of other types, DoModal fills the widgets before showing the dialog, and OnOK copies
 * them to the control. The control keeps its old values until then.
 */
#include "designer/CRichEditProperty.h"

#include "controls/CRichEditCh.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRichEditProperty::CRichEditProperty(CRichEditCh *edit, QWidget *parent)
    : QDialog(parent), m_pEdit(edit)
{
    setObjectName(QStringLiteral("199"));
    setWindowTitle(QStringLiteral("RichEdit属性设置"));
    m_pName = NamedLineEdit(this, QStringLiteral("name"));
    m_pAllowNull = NamedCheckBox(this, QStringLiteral("allowNull"), QStringLiteral("允许为空"));
    m_pRole = NamedDropList(this, QStringLiteral("role"), SubmitFirstRoles());
    m_pHidden = NamedCheckBox(this, QStringLiteral("hidden"), QStringLiteral("隐藏"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称："), m_pName);
    form->addRow(m_pAllowNull);
    form->addRow(QStringLiteral("控件作为:"), m_pRole);
    form->addRow(m_pHidden);
    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    connect(buttons.ok, &QPushButton::clicked, this, &CRichEditProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

// The dialog lives on the stack for the length of the modal run, and the control must outlive it
// because OnOK writes through the stored pointer.
bool CRichEditProperty::Run(QWidget *control, CDlgView *view)
{
    auto *edit = qobject_cast<CRichEditCh *>(control);
    if (!edit)
        return false;
    CRichEditProperty dialog(edit, view);
    return dialog.DoModal() == 1;
}

int CRichEditProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// A null control is tolerated: the fields stay unfilled and OnOK merely closes the dialog.
void CRichEditProperty::OnInitDialog()
{
    if (!m_pEdit)
        return;
    m_pName->setText(m_pEdit->m_strName);
    SetChecked(m_pAllowNull, m_pEdit->m_nAllowEmpty);
    m_pRole->setCurrentIndex(m_pEdit->ControlRole);
    SetChecked(m_pHidden, m_pEdit->m_nHidden);
}

void CRichEditProperty::OnOK()
{
    if (m_pEdit) {
        m_pEdit->m_strName = m_pName->text();
        m_pEdit->m_nAllowEmpty = CheckedValue(m_pAllowNull);
        // Stores the list position, the same number OnInitDialog selects by; with nothing selected
        // it is -1.
        m_pEdit->ControlRole = m_pRole->currentIndex();
        m_pEdit->m_nHidden = CheckedValue(m_pHidden);
    }
    accept();
}
