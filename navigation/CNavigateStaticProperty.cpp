/*
 * Edits a text item's caption, font and page in a modal dialog. DoModal loads the item into the
 * widgets, with the page list built from the view's items, and OnOK writes caption and page back.
 * A font accepted in OnFont is applied to the item at once and stays even if the dialog is then
 * cancelled. Item and view are held by plain pointer and must outlive the dialog.
 */
#include "navigation/CNavigateStaticProperty.h"

#include "controls/CStaticCh.h"
#include "navigation/CTransView.h"
#include "navigation/NavItemDialogs.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNavigateStaticProperty::CNavigateStaticProperty(CStaticCh *item, CTransView *view, QWidget *parent)
    : QDialog(parent ? parent : view), m_pItem(item), m_pView(view)
{
    const NavDialogTop top = MakeNavDialogTop(this, QStringLiteral("272"), QStringLiteral("面板静态控件属性设置"));
    m_pCaption = top.caption;
    QPushButton *font = top.font;
    m_pPages = new QComboBox(this);
    m_pPages->setObjectName(QStringLiteral("1002"));
    connect(font, &QPushButton::clicked, this, &CNavigateStaticProperty::OnFont);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CNavigateStaticProperty::OnOK);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件标题"), m_pCaption);
    form->addRow(QString(), font);
    form->addRow(QStringLiteral("归属页面"), m_pPages);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CNavigateStaticProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNavigateStaticProperty::OnInitDialog()
{
    FillPageList(m_pPages, m_pView->Items);
    m_pCaption->setText(m_pItem->text());
    // The list has to be filled first, because the item's page is looked up in it by the stored
    // name.
    SelectPageEntry(m_pPages, m_pItem->m_strName);
}

void CNavigateStaticProperty::OnFont()
{
    LOGFONTW lf = m_pItem->m_Font.GetLogFont();
    int colour = m_pItem->m_Font.GetColor();
    if (ChooseFontAndColour(this, &lf, &colour))
        m_pItem->SetCaptionLogFont(lf, colour);
}

void CNavigateStaticProperty::OnOK()
{
    const int index = m_pPages->currentIndex();
    // An item must belong to an entry of the list, so with none selected nothing is written and
    // the dialog stays open.
    if (index < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择所属页"), QStringLiteral("警告"),
                                      platform::MB_OK);
        return;
    }
    m_pItem->m_strCaption = m_pCaption->text();
    m_pItem->setText(m_pCaption->text());
    // Each entry carries the page number as its data and the page name as its text. Both are
    // stored from the same entry so that they stay in step.
    m_pItem->m_nPage = m_pPages->itemData(index).toInt();
    m_pItem->m_strName = m_pPages->itemText(index);
    accept();
}
