/*
 * Edits a date and time picker and the messages it sends when its text changes. Run checks the
 * control's class, DoModal loads the widgets and shows the dialog, and OnOK writes them back after
 * checking the name. Format and role pass in both directions as list positions, the flags through
 * SetChecked and CheckedValue, and the message rows as one text.
 */
#include "designer/CDateTimeProperty.h"

#include "controls/CDateTimeCtrlCh.h"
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

// The picker is kept as a plain pointer and must outlive the dialog; the view is passed on to the
// message panel and not stored.
CDateTimeProperty::CDateTimeProperty(CDateTimeCtrlCh *picker, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pPicker(picker)
{
    setObjectName(QStringLiteral("204"));
    setWindowTitle(QStringLiteral("DateTime属性设置"));
    m_pName = NamedLineEdit(this, QStringLiteral("1010"));
    // The position is the stored value: 0 is 日期, 1 is 日期时间 and 2 is 时间. A new format belongs at
    // the end, or existing numbers change their meaning.
    m_pFormat = NamedDropList(this, QStringLiteral("1026"),
                              {QStringLiteral("日期"), QStringLiteral("日期时间"), QStringLiteral("时间")});
    m_pRole = NamedDropList(this, QStringLiteral("1012"), SubmitFirstRoles());
    m_pStartNull = NamedCheckBox(this, QStringLiteral("1016"), QStringLiteral("初始值允许为空"));
    m_pHidden = NamedCheckBox(this, QStringLiteral("1039"), QStringLiteral("控件隐藏"));
    m_pSaveFirst = NamedCheckBox(this, QStringLiteral("1040"), QStringLiteral("前排保存"));
    m_pMessages = MakeMessagePanel(this, view, true);

    auto *basics = new QGroupBox(QStringLiteral("基本参数"), this);
    auto *form = new QFormLayout(basics);
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    form->addRow(QStringLiteral("显示格式:"), m_pFormat);
    form->addRow(QStringLiteral("控件作为:"), m_pRole);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_pStartNull);
    flags->addWidget(m_pHidden);
    flags->addWidget(m_pSaveFirst);
    form->addRow(flags);
    auto *messages = new QGroupBox(QStringLiteral("当文本改变时,发送如下消息:"), this);
    (new QVBoxLayout(messages))->addWidget(m_pMessages);
    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    connect(buttons.ok, &QPushButton::clicked, this, &CDateTimeProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(basics);
    layout->addWidget(messages);
    layout->addLayout(buttons.layout);
}

bool CDateTimeProperty::Run(QWidget *control, CDlgView *view)
{
    // Null or a control of another class yields false without a dialog.
    auto *picker = qobject_cast<CDateTimeCtrlCh *>(control);
    if (!picker)
        return false;
    CDateTimeProperty dialog(picker, view, view);
    return dialog.DoModal() == 1;
}

int CDateTimeProperty::DoModal()
{
    // Runs on each call, so a reopened dialog starts from the picker and not from entries that
    // were cancelled.
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CDateTimeProperty::OnInitDialog()
{
    // Without a picker the widgets stay as built, and OnOK later skips its writes.
    if (!m_pPicker)
        return;
    m_pName->setText(m_pPicker->m_strName);
    m_pFormat->setCurrentIndex(m_pPicker->m_nDisplayFormat);
    m_pRole->setCurrentIndex(m_pPicker->ControlRole);
    SetChecked(m_pStartNull, m_pPicker->m_nAllowEmpty);
    SetChecked(m_pHidden, m_pPicker->m_nHidden);
    SetChecked(m_pSaveFirst, m_pPicker->SaveFirst);
    m_pMessages->Load(m_pPicker->m_strMessages);
}

void CDateTimeProperty::OnOK()
{
    // The name is the only entry that can be refused. Testing it ahead of the writes keeps the
    // picker whole, and the early return leaves the dialog open for a correction.
    if (m_pName->text().isEmpty()) {
        RefuseInput(this, QStringLiteral("控件名称不能为空"));
        return;
    }
    if (m_pPicker) {
        CDateTimeCtrlCh &picker = *m_pPicker;
        picker.m_strName = m_pName->text();
        picker.m_nDisplayFormat = m_pFormat->currentIndex();
        picker.m_nAllowEmpty = CheckedValue(m_pStartNull);
        picker.ControlRole = m_pRole->currentIndex();
        picker.m_nHidden = CheckedValue(m_pHidden);
        picker.SaveFirst = CheckedValue(m_pSaveFirst);
        // Text gathers the panel's rows into the form that Load takes on the next opening,
        // replacing the old messages as a whole.
        picker.m_strMessages = m_pMessages->Text();
    }
    // Closing with accept is what makes DoModal return 1 and Run return true, also when nothing
    // was changed.
    accept();
}
