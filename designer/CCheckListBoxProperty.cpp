/*
 * Edits the settings of a checked list box on copies held in widgets. Run checks the control's
 * class, DoModal fills the widgets from the list and then shows the dialog, and OnOK is the one
 * place that writes back. Cancelling therefore needs no undo step.
 */
#include "designer/CCheckListBoxProperty.h"

#include "controls/CCheckListBoxCh.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The list is kept as a plain pointer and must outlive the dialog. No value is read from it here;
// that waits for OnInitDialog.
CCheckListBoxProperty::CCheckListBoxProperty(CCheckListBoxCh *list, QWidget *parent)
    : QDialog(parent), m_pList(list)
{
    setObjectName(QStringLiteral("344"));
    setWindowTitle(QStringLiteral("CheckListBox属性"));
    m_pName = NamedLineEdit(this, QStringLiteral("1010"));
    m_pSource = NamedTextEdit(this, QStringLiteral("1011"));
    m_pRole = NamedDropList(this, QStringLiteral("1023"), SubmitFirstRoles());
    m_pHidden = NamedCheckBox(this, QStringLiteral("1039"), QStringLiteral("控件隐藏"));
    m_pSaveFirst = NamedCheckBox(this, QStringLiteral("1040"), QStringLiteral("前排保存"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    auto *sourceLabel = new QLabel(
        QStringLiteral("列表选项(如为固定选项,用;号分开.如为动态选项,则为SQL语句):"), this);
    sourceLabel->setWordWrap(true);
    form->addRow(sourceLabel);
    form->addRow(m_pSource);
    form->addRow(QStringLiteral("控件作为:"), m_pRole);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_pHidden);
    flags->addWidget(m_pSaveFirst);
    form->addRow(flags);
    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(buttons.ok, &QPushButton::clicked, this, &CCheckListBoxProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

bool CCheckListBoxProperty::Run(QWidget *control, CDlgView *view)
{
    // A null control or one of another class gives false, which the caller cannot tell from a
    // cancelled dialog.
    auto *list = qobject_cast<CCheckListBoxCh *>(control);
    if (!list)
        return false;
    CCheckListBoxProperty dialog(list, view);
    return dialog.DoModal() == 1;
}

int CCheckListBoxProperty::DoModal()
{
    // Loading comes before the dialog is shown and is repeated on every call, so entries left from
    // an earlier cancelled run are replaced.
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CCheckListBoxProperty::OnInitDialog()
{
    if (!m_pList)
        return;
    m_pName->setText(m_pList->m_strName);
    m_pSource->setPlainText(m_pList->m_strSource);
    m_pRole->setCurrentIndex(m_pList->ControlRole);
    SetChecked(m_pHidden, m_pList->m_nHidden);
    SetChecked(m_pSaveFirst, m_pList->SaveFirst);
}

void CCheckListBoxProperty::OnOK()
{
    // Checked before the first write, so a refusal leaves the list untouched and the dialog open.
    if (m_pName->text().isEmpty()) {
        RefuseInput(this, QStringLiteral("控件名称不能为空"));
        return;
    }
    if (m_pList) {
        m_pList->m_strName = m_pName->text();
        m_pList->m_strSource = m_pSource->toPlainText();
        // The role is stored as its position in SubmitFirstRoles, so changing the order of that
        // list changes what stored numbers mean.
        m_pList->ControlRole = m_pRole->currentIndex();
        m_pList->m_nHidden = CheckedValue(m_pHidden);
        m_pList->SaveFirst = CheckedValue(m_pSaveFirst);
    }
    accept();
}
