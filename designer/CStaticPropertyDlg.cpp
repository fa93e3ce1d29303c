/*
 * Edits the stored members of a static label: its texts, role, appearance, alignment, data source
 * command and message list. Run checks the control's class, DoModal loads the widgets through
 * OnInitDialog, and OnOK writes them into the label and has it restyle itself. The font takes
 * another path: OnFont changes the label at once, while the dialog is still open, and marks the
 * view as modified. Leaving without applying therefore discards the form but not a font already
 * chosen.
 */
#include "designer/CStaticPropertyDlg.h"

#include "controls/CStaticCh.h"
#include "controls/FontChoice.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "platform/Prompt.h"
#include "res/Strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A framed group of radio buttons or check boxes side by side.
QGroupBox *staticRow(QWidget *parent, const QString &title, const QList<QWidget *> &items)
{
    // The items are created as children of the dialog; adding them to this layout moves them under
    // the group box.
    auto *group = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(group);
    for (QWidget *item : items)
        row->addWidget(item);
    return group;
}

// Radio buttons that exclude each other but may all be off (a stored value without a button).
void groupRadios(QWidget *parent, const QList<QRadioButton *> &buttons)
{
    // The group makes the buttons exclusive among themselves, independent of the widget they sit
    // in. It belongs to the parent and is deleted with it.
    auto *group = new QButtonGroup(parent);
    for (QRadioButton *b : buttons)
        group->addButton(b);
}

} // namespace

CStaticPropertyDlg::CStaticPropertyDlg(CStaticCh *label, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pLabel(label), m_pView(view)
{
    setObjectName(QStringLiteral("194"));
    setWindowTitle(QStringLiteral("静态控件属性"));

    m_pName = NamedLineEdit(this, QStringLiteral("name"));
    m_pCaption = NamedLineEdit(this, QStringLiteral("caption"));
    // The index is stored as ControlRole, so 仅显示 is 0 and 提交 is 1.
    m_pRole = NamedDropList(this, QStringLiteral("role"),
                            {QStringLiteral("仅显示"), QStringLiteral("提交")});
    m_pHidden = NamedCheckBox(this, QStringLiteral("hidden"), QStringLiteral("控件隐藏"));
    m_pSaveFirst = NamedCheckBox(this, QStringLiteral("saveFirst"), QStringLiteral("前排保存"));
    auto *font = new QPushButton(QStringLiteral("字体设置"), this);
    font->setObjectName(QStringLiteral("font"));
    connect(font, &QPushButton::clicked, this, &CStaticPropertyDlg::OnFont);

    m_pFlat = NamedRadioButton(this, QStringLiteral("flat"), QStringLiteral("平面"));
    m_pSunken = NamedRadioButton(this, QStringLiteral("sunken"), QStringLiteral("沉陷"));
    // Each set of radio buttons needs a group of its own; in a shared one, choosing an alignment
    // would switch off the appearance.
    groupRadios(this, {m_pFlat, m_pSunken});
    m_pMultiLine = NamedCheckBox(this, QStringLiteral("multiLine"), QStringLiteral("允许多行"));
    m_pEllipsis = NamedCheckBox(this, QStringLiteral("ellipsis"), QStringLiteral("允许省略"));
    m_pLeft = NamedRadioButton(this, QStringLiteral("left"), QStringLiteral("居左"));
    m_pCentre = NamedRadioButton(this, QStringLiteral("centre"), QStringLiteral("居中"));
    m_pRight = NamedRadioButton(this, QStringLiteral("right"), QStringLiteral("居右"));
    groupRadios(this, {m_pLeft, m_pCentre, m_pRight});
    m_pTop = NamedRadioButton(this, QStringLiteral("top"), QStringLiteral("居上"));
    m_pMiddle = NamedRadioButton(this, QStringLiteral("middle"), QStringLiteral("居中"));
    groupRadios(this, {m_pTop, m_pMiddle});
    m_pSql = NamedTextEdit(this, QStringLiteral("sql"));
    m_pMessages = MakeMessagePanel(this, view, false);

    auto *basics = new QFormLayout;
    basics->addRow(QStringLiteral("控件名称:"), m_pName);
    basics->addRow(QStringLiteral("窗口标题:"), m_pCaption);
    basics->addRow(QStringLiteral("本控件作为:"), m_pRole);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_pHidden);
    flags->addWidget(m_pSaveFirst);
    flags->addWidget(font);
    flags->addStretch();
    basics->addRow(flags);

    auto *styles = new QGridLayout;
    styles->addWidget(staticRow(this, QStringLiteral("外观风格"), {m_pFlat, m_pSunken}), 0, 0);
    styles->addWidget(staticRow(this, QStringLiteral("文本显示"), {m_pMultiLine, m_pEllipsis}), 0, 1);
    styles->addWidget(staticRow(this, QStringLiteral("文本左右对齐"), {m_pLeft, m_pCentre, m_pRight}),
                      1, 0);
    styles->addWidget(staticRow(this, QStringLiteral("文本上下对齐"), {m_pTop, m_pMiddle}), 1, 1);

    auto *sql = new QGroupBox(QStringLiteral("数据源命令"), this);
    (new QVBoxLayout(sql))->addWidget(m_pSql);
    auto *messages = new QGroupBox(QStringLiteral("当文本改变时,发送如下消息:"), this);
    (new QVBoxLayout(messages))->addWidget(m_pMessages);

    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("应用"), QStringLiteral("退出"));
    // OnOK decides whether the dialog closes, because an empty name has to be refused first.
    connect(buttons.ok, &QPushButton::clicked, this, &CStaticPropertyDlg::OnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(basics);
    layout->addLayout(styles);
    layout->addWidget(sql);
    layout->addWidget(messages);
    layout->addLayout(buttons.layout);
}

// Returns false for a null control, for a control that is not a label, and for a dialog left
// without applying. A font chosen in the meantime is not reflected in the result; OnFont reports
// that through the view's Modified.
bool CStaticPropertyDlg::Run(QWidget *control, CDlgView *view)
{
    auto *label = qobject_cast<CStaticCh *>(control);
    if (!label)
        return false;
    CStaticPropertyDlg dialog(label, view, view);
    return dialog.DoModal() == 1;
}

// The label's values are loaded before the dialog is shown; acceptance is returned as 1, anything
// else as 0.
int CStaticPropertyDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Copies the label into the widgets. Appearance and vertical alignment are read as zero or
// non-zero: an appearance of 2 shows as 沉陷 and is written back as 1 by OnOK. For the vertical
// alignment 0 is the middle and any other value the top.
void CStaticPropertyDlg::OnInitDialog()
{
    if (!m_pLabel)
        return;
    m_pName->setText(m_pLabel->m_strName);
    m_pCaption->setText(m_pLabel->m_strCaption);
    m_pSql->setPlainText(m_pLabel->m_strSql);
    m_pRole->setCurrentIndex(m_pLabel->ControlRole);
    (m_pLabel->m_nAppearance != 0 ? m_pSunken : m_pFlat)->setChecked(true);
    // A stored alignment that is no button's leaves all three off.
    const QList<QRadioButton *> horizontal{m_pLeft, m_pCentre, m_pRight};
    // The list follows the stored codes, 0 left, 1 centre and 2 right. The range test also
    // protects the index: a stored 3 checks no button.
    if (m_pLabel->m_nAlign >= 0 && m_pLabel->m_nAlign < horizontal.size())
        horizontal[m_pLabel->m_nAlign]->setChecked(true);
    (m_pLabel->m_nVAlign != 0 ? m_pTop : m_pMiddle)->setChecked(true);
    SetChecked(m_pMultiLine, m_pLabel->m_nMultiLine);
    SetChecked(m_pEllipsis, m_pLabel->m_nEllipsis);
    SetChecked(m_pHidden, m_pLabel->m_nHidden);
    SetChecked(m_pSaveFirst, m_pLabel->SaveFirst);
    m_pMessages->Load(m_pLabel->m_strMessages);
}

void CStaticPropertyDlg::OnFont()
{
    if (!m_pLabel)
        return;
    // The chooser works on local copies of the font and colour, so cancelling it leaves the label
    // untouched.
    LOGFONTW logFont = m_pLabel->m_Font.GetLogFont();
    int colour = m_pLabel->m_Font.GetColor();
    if (!ChooseFontAndColour(this, &logFont, &colour))
        return;
    m_pLabel->SetCaptionLogFont(logFont, colour);
    m_pLabel->update();
    // The font is on the label whatever button closes the dialog: the design has changed.
    if (m_pView)
        m_pView->Modified = 1;
}

// Writes the form into the label. The name is checked before anything else, so a refusal changes
// no member and keeps the dialog open.
void CStaticPropertyDlg::OnOK()
{
    if (m_pName->text().isEmpty()) {
        RefuseInput(this, QStringLiteral("控件名称不能为空"), res::AFX_IDS_APP_TITLE);
        return;
    }
    if (m_pLabel) {
        CStaticCh &label = *m_pLabel;
        label.m_strName = m_pName->text();
        label.m_strCaption = m_pCaption->text();
        // The caption is shown directly: the label's message list belongs to the run-time and is
        // not sent from the designer.
        label.setText(label.m_strCaption);
        label.m_strSql = m_pSql->toPlainText();
        label.ControlRole = m_pRole->currentIndex();
        label.m_nAppearance = m_pFlat->isChecked() ? 0 : 1;
        // There is no final else: when no button is checked, a stored alignment without a button,
        // such as 3, survives the edit unchanged.
        if (m_pLeft->isChecked())
            label.m_nAlign = 0;
        else if (m_pCentre->isChecked())
            label.m_nAlign = 1;
        else if (m_pRight->isChecked())
            label.m_nAlign = 2;
        // The order is the reverse of the buttons on the form: 居中 is stored as 0 and 居上 as 1,
        // matching the test in OnInitDialog.
        label.m_nVAlign = m_pMiddle->isChecked() ? 0 : 1;
        label.m_nMultiLine = CheckedValue(m_pMultiLine);
        label.m_nEllipsis = CheckedValue(m_pEllipsis);
        label.m_nHidden = CheckedValue(m_pHidden);
        label.SaveFirst = CheckedValue(m_pSaveFirst);
        label.m_strMessages = m_pMessages->Text();
        // The style is applied after the members are assigned, since the call takes no values and
        // has just the label's own state to work from.
        label.ApplyDesignStyle();
    }
    // A null label skips the writes but still closes the dialog as accepted.
    accept();
}
