/*
 * Lets the designer edit the stored members of one drop-down list control through a modal form.
 * Run checks the control's class and builds the dialog; DoModal then has OnInitDialog copy the
 * list's members into the widgets before the form is shown. OnOK copies them back, straight into
 * the control and not into a copy, so a dialog closed without it leaves the list as it was. Style
 * and role travel as combo indexes, which ties the order of the items to the meaning of the stored
 * numbers.
 */
#include "designer/CSelectProperty.h"

#include "controls/CListBoxCh.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"
#include "res/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSelectProperty::CSelectProperty(CListBoxCh *list, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pList(list)
{
    setObjectName(QStringLiteral("202"));
    setWindowTitle(QStringLiteral("SelectBox属性设置"));

    m_pSource = NamedTextEdit(this, QStringLiteral("source"));
    m_pName = NamedLineEdit(this, QStringLiteral("name"));
    // The position of an item is the value kept in m_nStyle: DropDown is 0 and DropList is 1.
    // Reordering these entries would change what already stored lists mean.
    m_pStyle = NamedDropList(this, QStringLiteral("style"),
                             {QStringLiteral("DropDown"), QStringLiteral("DropList")});
    m_pDefault = NamedLineEdit(this, QStringLiteral("defaultItem"));
    m_pRole = NamedDropList(this, QStringLiteral("role"), SubmitFirstRoles());
    m_pHidden = NamedCheckBox(this, QStringLiteral("hidden"), QStringLiteral("控件隐藏"));
    m_pSaveFirst = NamedCheckBox(this, QStringLiteral("saveFirst"), QStringLiteral("前排保存"));
    m_pAllowNull = NamedCheckBox(this, QStringLiteral("allowNull"), QStringLiteral("允许为空"));
    m_pSendOnAssign =
        NamedCheckBox(this, QStringLiteral("sendOnAssign"), QStringLiteral("赋值发消息"));
    m_pMessages = MakeMessagePanel(this, view, false);

    auto *source = new QGroupBox(
        QStringLiteral("下拉项数据源(命令中如有select 则为SQL语句,如无则为固定下拉先项,固定下拉选项以;号分隔)"),
        this);
    (new QVBoxLayout(source))->addWidget(m_pSource);

    auto *basics = new QGroupBox(QStringLiteral("基本参数"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    form->addRow(QStringLiteral("控件风格:"), m_pStyle);
    form->addRow(QStringLiteral("默认选项:"), m_pDefault);
    form->addRow(QStringLiteral("控件作为:"), m_pRole);
    auto *flags = new QGridLayout;
    flags->addWidget(m_pHidden, 0, 0);
    flags->addWidget(m_pSaveFirst, 0, 1);
    flags->addWidget(m_pAllowNull, 1, 0);
    flags->addWidget(m_pSendOnAssign, 1, 1);
    auto *basicsLayout = new QVBoxLayout(basics);
    basicsLayout->addLayout(form);
    basicsLayout->addLayout(flags);

    auto *messages =
        new QGroupBox(QStringLiteral("当文本改变时(包括选择改变及输入改变),发送如下消息:"), this);
    (new QVBoxLayout(messages))->addWidget(m_pMessages);
    auto *help = new QLabel(
        QStringLiteral("默认选项中:'@+数字'代表要显示项的序号,如@0代表默认显示第0项。字符代表默认显示的项"),
        this);
    help->setWordWrap(true);

    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    // The button goes to OnOK and not directly to accept, so that an empty name can keep the
    // dialog open.
    connect(buttons.ok, &QPushButton::clicked, this, &CSelectProperty::OnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(source);
    layout->addWidget(basics);
    layout->addWidget(messages);
    layout->addWidget(help);
    layout->addLayout(buttons.layout);
}

// The cast gives null for a null control as well as for one of another class. Both return false,
// the same answer the caller gets when the user leaves without applying.
bool CSelectProperty::Run(QWidget *control, CDlgView *view)
{
    auto *list = qobject_cast<CListBoxCh *>(control);
    if (!list)
        return false;
    // The view is passed twice: once for the message panel and once as the parent of the dialog.
    CSelectProperty dialog(list, view, view);
    return dialog.DoModal() == 1;
}

// Filling comes before execDialog because the constructor leaves the widgets without the list's
// values. Accepted becomes 1 and every other result 0, which is what Run compares against.
int CSelectProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CSelectProperty::OnInitDialog()
{
    if (!m_pList)
        return;
    m_pStyle->setCurrentIndex(m_pList->m_nStyle);
    m_pRole->setCurrentIndex(m_pList->ControlRole);
    SetChecked(m_pAllowNull, m_pList->m_nAllowEmpty);
    SetChecked(m_pSendOnAssign, m_pList->m_nMessageOnSet);
    SetChecked(m_pHidden, m_pList->m_nHidden);
    SetChecked(m_pSaveFirst, m_pList->SaveFirst);
    m_pName->setText(m_pList->m_strName);
    m_pSource->setPlainText(m_pList->m_strSource);
    m_pDefault->setText(m_pList->m_strDefault);
    m_pMessages->Load(m_pList->m_strMessages);
}

// A refused name returns before the first write, so the list keeps all its old values and the form
// stays open with the user's input.
void CSelectProperty::OnOK()
{
    if (m_pName->text().isEmpty()) {
        RefuseInput(this, QStringLiteral("控件名称不能为空"), res::AFX_IDS_APP_TITLE);
        return;
    }
    if (m_pList) {
        CListBoxCh &list = *m_pList;
        list.m_nStyle = m_pStyle->currentIndex();
        list.m_nAllowEmpty = CheckedValue(m_pAllowNull);
        list.m_strDefault = m_pDefault->text();
        list.m_strName = m_pName->text();
        list.m_strSource = m_pSource->toPlainText();
        list.m_nMessageOnSet = CheckedValue(m_pSendOnAssign);
        list.ControlRole = m_pRole->currentIndex();
        list.m_nHidden = CheckedValue(m_pHidden);
        list.SaveFirst = CheckedValue(m_pSaveFirst);
        list.m_strMessages = m_pMessages->Text();
    }
    // Accepting comes after the writes, so a caller that sees 1 finds the members already updated.
    // With a null list nothing is written, yet the dialog still closes as accepted.
    accept();
}
