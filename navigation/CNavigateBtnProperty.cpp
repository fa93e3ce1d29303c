/*
 * Edits one panel button in place through a modal dialog. DoModal copies the button's caption,
 * look, alignment and description into the input widgets and then runs the dialog, and OnOK writes
 * them back and closes it. Font and icon take another path: OnFont and OnIcon change the button as
 * soon as their own chooser is accepted, so cancelling the dialog afterwards does not undo them.
 * The button is held by plain pointer and has to outlive the dialog.
 */
#include "navigation/CNavigateBtnProperty.h"

#include "controls/COwnerButton.h"
#include "navigation/CTransView.h"
#include "navigation/NavItemDialogs.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNavigateBtnProperty::CNavigateBtnProperty(COwnerButton *item, CTransView *view, QWidget *parent)
    : QDialog(parent ? parent : view), m_pItem(item)
{
    const NavDialogTop top = MakeNavDialogTop(this, QStringLiteral("274"), QStringLiteral("面板导航控件属性设置"));
    m_pCaption = top.caption;
    QPushButton *font = top.font;
    m_pLook = new QComboBox(this);
    m_pLook->setObjectName(QStringLiteral("1002"));
    m_pLook->addItems({QStringLiteral("标准"), QStringLiteral("平铺")});
    m_pAlign = new QComboBox(this);
    m_pAlign->setObjectName(QStringLiteral("1003"));
    m_pAlign->addItems({QStringLiteral("图标在左"), QStringLiteral("图标在上"), QStringLiteral("图标在右")});
    auto *icon = new QPushButton(QStringLiteral("图标设置"), this);
    icon->setObjectName(QStringLiteral("1004"));
    m_pDescription = new QPlainTextEdit(this);
    m_pDescription->setObjectName(QStringLiteral("1011"));
    connect(font, &QPushButton::clicked, this, &CNavigateBtnProperty::OnFont);
    connect(icon, &QPushButton::clicked, this, &CNavigateBtnProperty::OnIcon);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CNavigateBtnProperty::OnOK);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("标题"), m_pCaption);
    form->addRow(font, icon);
    form->addRow(QStringLiteral("外观"), m_pLook);
    form->addRow(QStringLiteral("对齐"), m_pAlign);
    form->addRow(QStringLiteral("功能说明"), m_pDescription);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CNavigateBtnProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNavigateBtnProperty::OnInitDialog()
{
    m_pCaption->setText(m_pItem->text());
    m_pLook->setCurrentIndex(m_pItem->IsFlat() ? 1 : 0);
    // The list index is the alignment value itself, 0 icon left, 1 icon on top, 2 icon right, so
    // the entries added in the constructor must keep their order.
    m_pAlign->setCurrentIndex(m_pItem->GetAlign());
    m_pDescription->setPlainText(m_pItem->m_strText);
}

void CNavigateBtnProperty::OnFont()
{
    LOGFONTW lf = m_pItem->CaptionFont().GetLogFont();
    int colour = m_pItem->CaptionFont().GetColor();
    // The chooser starts from the current font and colour and edits these local copies, so a
    // cancelled choice leaves the button untouched.
    if (ChooseFontAndColour(this, &lf, &colour))
        m_pItem->SetCaptionLogFont(lf, colour);
}

void CNavigateBtnProperty::OnIcon()
{
    const QString path = platform::prompt().openFileName(
        this, QString(), QString(), QStringLiteral("Icon Files (*.ico);;All Files (*)"));
    if (path.isEmpty())
        return;
    const QImage icon = QIcon(path).pixmap(32, 32).toImage();
    // A file that yields no image gives a null result here, and the button then keeps the icon it
    // had.
    if (!icon.isNull())
        m_pItem->SetIcon(icon);
}

void CNavigateBtnProperty::OnOK()
{
    m_pItem->setText(m_pCaption->text());
    m_pItem->SetFlat(m_pLook->currentIndex() == 1);
    // With no entry selected the index is -1, and the button keeps its previous alignment.
    if (m_pAlign->currentIndex() >= 0 && m_pAlign->currentIndex() <= 2)
        m_pItem->SetAlign(m_pAlign->currentIndex());
    m_pItem->m_strText = m_pDescription->toPlainText();
    // The description does double duty: it is stored as the item's text and also shown as its
    // tooltip, so both are set together.
    m_pItem->SetTooltipText(m_pItem->m_strText, true);
    m_pItem->update();
    accept();
}
