/*
 * Edits a check box and the messages it sends when its choice changes. DoModal loads the box's
 * members into the widgets and shows the dialog; OnOK validates the texts and then copies all of
 * the widgets back in one go. The message rows live in a panel that takes the stored text through
 * Load and gives it back through Text.
 */
#include "designer/CCheckProperty.h"

#include "controls/CCheckButton.h"
#include "designer/BehaviourListPanel.h"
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
#include <QVBoxLayout>

// The view is handed on to the message panel and not kept. The box is kept as a plain pointer and
// must outlive the dialog.
CCheckProperty::CCheckProperty(CCheckButton *box, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pBox(box)
{
    setObjectName(QStringLiteral("200"));
    setWindowTitle(QStringLiteral("CheckBox属性设置"));
    m_pName = NamedLineEdit(this, QStringLiteral("1010"));
    m_pCaption = NamedLineEdit(this, QStringLiteral("1013"));
    m_pRole = NamedDropList(this, QStringLiteral("1027"), SubmitFirstRoles());
    m_pHidden = NamedCheckBox(this, QStringLiteral("1016"), QStringLiteral("控件隐藏"));
    m_pSaveFirst = NamedCheckBox(this, QStringLiteral("1017"), QStringLiteral("前排保存"));
    m_pChecked = NamedLineEdit(this, QStringLiteral("1011"));
    m_pUnchecked = NamedLineEdit(this, QStringLiteral("1012"));
    // The order matters because the position is what gets stored: 0 stands for 不选 and 1 for 选中.
    m_pDefault = NamedDropList(this, QStringLiteral("1026"),
                               {QStringLiteral("不选"), QStringLiteral("选中")});
    m_pMessages = MakeMessagePanel(this, view, true);

    auto *basics = new QGroupBox(QStringLiteral("基本参数"), this);
    auto *basicsForm = new QFormLayout(basics);
    basicsForm->addRow(QStringLiteral("控件名称:"), m_pName);
    basicsForm->addRow(QStringLiteral("显示标题:"), m_pCaption);
    basicsForm->addRow(QStringLiteral("控件作为:"), m_pRole);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_pHidden);
    flags->addWidget(m_pSaveFirst);
    basicsForm->addRow(flags);
    auto *values = new QGroupBox(QStringLiteral("选择与数据关联"), this);
    auto *valuesForm = new QFormLayout(values);
    valuesForm->addRow(QStringLiteral("选定字符串:"), m_pChecked);
    valuesForm->addRow(QStringLiteral("不选字符串:"), m_pUnchecked);
    valuesForm->addRow(QStringLiteral("默认状态:"), m_pDefault);
    auto *messages = new QGroupBox(QStringLiteral("当选择改变时,发送如下消息:"), this);
    (new QVBoxLayout(messages))->addWidget(m_pMessages);

    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    connect(buttons.ok, &QPushButton::clicked, this, &CCheckProperty::OnOK);
    auto *top = new QHBoxLayout;
    top->addWidget(basics);
    top->addWidget(values);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(messages);
    layout->addLayout(buttons.layout);
}

bool CCheckProperty::Run(QWidget *control, CDlgView *view)
{
    // The cast turns a null control or one of another class into null, so no dialog is built for
    // it and the result is false.
    auto *box = qobject_cast<CCheckButton *>(control);
    if (!box)
        return false;
    CCheckProperty dialog(box, view, view);
    return dialog.DoModal() == 1;
}

int CCheckProperty::DoModal()
{
    // Filled anew for every showing, since the widgets keep what was typed before a cancel.
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CCheckProperty::OnInitDialog()
{
    // Without a box the widgets keep their initial state; OnOK has a matching test and then closes
    // without writing.
    if (!m_pBox)
        return;
    m_pName->setText(m_pBox->m_strName);
    m_pCaption->setText(m_pBox->m_strCaption);
    m_pChecked->setText(m_pBox->m_strChecked);
    m_pUnchecked->setText(m_pBox->m_strUnchecked);
    m_pDefault->setCurrentIndex(m_pBox->m_nDefaultState);
    m_pRole->setCurrentIndex(m_pBox->ControlRole);
    SetChecked(m_pHidden, m_pBox->m_nHidden);
    SetChecked(m_pSaveFirst, m_pBox->SaveFirst);
    m_pMessages->Load(m_pBox->m_strMessages);
}

void CCheckProperty::OnOK()
{
    // Each required text in turn; the first empty one is named and nothing is written.
    const QList<std::pair<QLineEdit *, const char *>> required{
        {m_pName, "控件名称不能为空"},
        {m_pCaption, "显示名称不能为空"},
        {m_pChecked, "选定字符串不能为空"},
        {m_pUnchecked, "不选字符串不能为空"},
    };
    // The order of the table is the order of the messages. If both the caption and the unchecked
    // text are empty, the first press names the caption, and the unchecked text is named once the
    // caption is filled in.
    for (const auto &[edit, message] : required)
        if (edit->text().isEmpty()) {
            RefuseInput(this, QString::fromUtf8(message));
            return;
        }
    // Reached only when all four texts are filled, so the box never gets a mix of new and old
    // values from a refused press.
    if (m_pBox) {
        CCheckButton &box = *m_pBox;
        box.m_strName = m_pName->text();
        box.m_strCaption = m_pCaption->text();
        box.m_strChecked = m_pChecked->text();
        box.m_strUnchecked = m_pUnchecked->text();
        box.m_nDefaultState = m_pDefault->currentIndex();
        // Role and default state are written as list positions, the same form in which
        // OnInitDialog selects them.
        box.ControlRole = m_pRole->currentIndex();
        box.m_nHidden = CheckedValue(m_pHidden);
        box.SaveFirst = CheckedValue(m_pSaveFirst);
        // Replaces the whole message text with the panel's current rows; it must stay the
        // counterpart of the Load call in OnInitDialog.
        box.m_strMessages = m_pMessages->Text();
    }
    accept();
}
