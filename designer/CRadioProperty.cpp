/*
 * Edits a radio button's name, caption, initial state and the messages sent when it is chosen. Run
 * checks the control's type, DoModal loads the widgets and runs the dialog, and OnOK validates
 * before it stores. The message list passes as one string through the panel: Load takes it in,
 * Text gives it back.
 */
#include "designer/CRadioProperty.h"

#include "controls/CRadioBtn.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"
#include "res/Strings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The view is handed to the message panel and not kept, since nothing else in this dialog uses it.
CRadioProperty::CRadioProperty(CRadioBtn *button, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pButton(button)
{
    setObjectName(QStringLiteral("208"));
    setWindowTitle(QStringLiteral("Radio属性设置"));

    m_pName = NamedLineEdit(this, QStringLiteral("name"));
    m_pCaption = NamedLineEdit(this, QStringLiteral("caption"));
    m_pDefault = NamedDropList(this, QStringLiteral("defaultState"),
                               {QStringLiteral("不选"), QStringLiteral("选中")});
    m_pMessages = MakeMessagePanel(this, view, true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    form->addRow(QStringLiteral("显示标题:"), m_pCaption);
    form->addRow(QStringLiteral("默认"), m_pDefault);
    auto *messages = new QGroupBox(QStringLiteral("当被选择时,发送如下消息:"), this);
    (new QVBoxLayout(messages))->addWidget(m_pMessages);

    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    connect(buttons.ok, &QPushButton::clicked, this, &CRadioProperty::OnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messages);
    layout->addLayout(buttons.layout);
}

bool CRadioProperty::Run(QWidget *control, CDlgView *view)
{
    auto *button = qobject_cast<CRadioBtn *>(control);
    if (!button)
        return false;
    CRadioProperty dialog(button, view, view);
    return dialog.DoModal() == 1;
}

int CRadioProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CRadioProperty::OnInitDialog()
{
    if (!m_pButton)
        return;
    m_pName->setText(m_pButton->m_strName);
    m_pCaption->setText(m_pButton->m_strCaption);
    // The stored number is the position in the drop-down list: 0 is not selected, 1 is selected.
    // The order of the two items must therefore stay.
    m_pDefault->setCurrentIndex(m_pButton->m_nInitialCheck);
    m_pMessages->Load(m_pButton->m_strMessages);
}

// Both checks come before the first write, so a refused entry changes nothing on the button and
// the dialog stays open. The name is tested first; with both fields empty the user sees the name
// message, and the caption message only on a later try.
void CRadioProperty::OnOK()
{
    if (m_pName->text().isEmpty()) {
        RefuseInput(this, QStringLiteral("控件名称不能为空"), res::AFX_IDS_APP_TITLE);
        return;
    }
    if (m_pCaption->text().isEmpty()) {
        RefuseInput(this, QStringLiteral("显示名称不能为空"), res::AFX_IDS_APP_TITLE);
        return;
    }
    if (m_pButton) {
        m_pButton->m_strName = m_pName->text();
        m_pButton->m_strCaption = m_pCaption->text();
        m_pButton->m_nInitialCheck = m_pDefault->currentIndex();
        m_pButton->m_strMessages = m_pMessages->Text();
    }
    accept();
}
