/*
 * Edits the pages of a live tab strip through a table whose row index is also the page index.
 * OnInitDialog copies the strip's titles and tips into the rows; after that each page operation
 * changes the strip first, repeats the change in the table and ends in pagesChanged. Rows and
 * pages must stay in step, because the selected row alone tells the strip which page is meant.
 * Only the control's name waits for OnOK.
 */
#include "designer/CTabCtrlProperty.h"

#include "controls/CCoolTabCtrl.h"
#include "designer/CDlgView.h"
#include "designer/CTemplateDlg.h"
#include "designer/PropertyHelpers.h"
#include "designer/ReportListColumns.h"
#include "platform/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CTabCtrlProperty::CTabCtrlProperty(CCoolTabCtrl *strip, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pStrip(strip), m_pView(view)
{
    setObjectName(QStringLiteral("210"));
    setWindowTitle(QStringLiteral("TabCtrl属性设置"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("name"));
    m_pPages = new QTableWidget(this);
    m_pPages->setObjectName(QStringLiteral("pages"));
    StyleReportList(m_pPages);
    SetReportColumns(m_pPages, {{QStringLiteral("名称"), 80}, {QStringLiteral("提示信息"), 80}});
    auto button = [this](const char *id, const char *label, void (CTabCtrlProperty::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(label), this);
        b->setObjectName(QString::fromLatin1(id));
        // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
        // then take the Enter key. Switching this off leaves Enter in the name field to the apply
        // button, made the default below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("控件名称:"), this));
    nameRow->addWidget(m_pName);
    auto *listRow = new QHBoxLayout;
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("选项页列表"), this));
    listColumn->addWidget(m_pPages);
    auto *pageButtons = new QHBoxLayout;
    pageButtons->addWidget(button("add", "增加", &CTabCtrlProperty::OnAdd));
    pageButtons->addWidget(button("edit", "编辑", &CTabCtrlProperty::OnEdit));
    pageButtons->addWidget(button("delete", "删除", &CTabCtrlProperty::OnDelete));
    listColumn->addLayout(pageButtons);
    listRow->addLayout(listColumn);
    QPushButton *up = button("moveUp", "↑上移选项页", &CTabCtrlProperty::OnMoveUp);
    up->setMaximumWidth(40);
    // At 40 pixels the caption may not fit, so the tooltip repeats it in full.
    up->setToolTip(up->text());
    listRow->addWidget(up);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    QPushButton *apply = button("1", "应用", &CTabCtrlProperty::OnOK);
    apply->setDefault(true);
    closeRow->addWidget(apply);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("2"));
    quit->setAutoDefault(false);
    // Rejecting bypasses OnOK, so a typed name is dropped, while page operations already carried
    // out on the strip remain.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    closeRow->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(listRow);
    layout->addLayout(closeRow);
}

// A null control or one of another class gives false without a dialog being opened. The view
// serves both as the design to update and as the parent window.
bool CTabCtrlProperty::Run(QWidget *control, CDlgView *view)
{
    auto *strip = qobject_cast<CCoolTabCtrl *>(control);
    if (!strip)
        return false;
    CTabCtrlProperty dialog(strip, view, view);
    return dialog.DoModal() == 1;
}

int CTabCtrlProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CTabCtrlProperty::OnInitDialog()
{
    m_pName->setText(m_pStrip->Name);
    m_pPages->setRowCount(0);
    for (int i = 0; i < m_pStrip->PageCount(); ++i) {
        m_pPages->insertRow(i);
        setRow(i, m_pStrip->GetPageTitle(i), m_pStrip->GetPageTip(i));
    }
}

void CTabCtrlProperty::setRow(int row, const QString &title, const QString &tip)
{
    // The table owns its items and deletes the one replaced here, so callers must copy any text
    // they still need from the row before calling this.
    m_pPages->setItem(row, 0, new QTableWidgetItem(title));
    m_pPages->setItem(row, 1, new QTableWidgetItem(tip));
}

int CTabCtrlProperty::selectedRow() const
{
    // The current row is -1 when nothing is selected; callers test for a negative result before
    // touching the strip.
    const int row = m_pPages->currentRow();
    return row >= 0 && row < m_pPages->rowCount() ? row : -1;
}

void CTabCtrlProperty::pagesChanged()
{
    m_pStrip->RecalcLayout();
    m_pStrip->SetActivePage(m_pStrip->ActivePage >= 0 ? m_pStrip->ActivePage : 0);
    if (m_pView)
        m_pView->Modified = 1;
}

void CTabCtrlProperty::OnAdd()
{
    CTemplateDlg page(this);
    if (page.DoModal() != 1)
        return;
    // When the strip refuses the page no row is added either, which keeps row and page numbers
    // equal.
    if (!m_pStrip->AddTemplatePage(page.Title, page.Tip))
        return;
    const int row = m_pPages->rowCount();
    m_pPages->insertRow(row);
    setRow(row, page.Title, page.Tip);
    pagesChanged();
}

void CTabCtrlProperty::OnEdit()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    CTemplateDlg page(this);
    // Both cells can be read without a null check because setRow fills the two columns of every
    // row it is given.
    page.Title = m_pPages->item(row, 0)->text();
    page.Tip = m_pPages->item(row, 1)->text();
    if (page.DoModal() != 1)
        return;
    m_pStrip->RenamePageAt(row, page.Title);
    m_pStrip->SetPageTipAt(row, page.Tip);
    setRow(row, page.Title, page.Tip);
    pagesChanged();
}

void CTabCtrlProperty::OnDelete()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_pStrip->RemovePageAt(row);
    m_pPages->removeRow(row);
    // The controls of the page went with it.
    if (m_pView)
        m_pView->ControlList.removeIf([](const CtrlEntry &entry) { return !entry.control; });
    pagesChanged();
}

void CTabCtrlProperty::OnMoveUp()
{
    const int row = selectedRow();
    // The first test covers both no selection (-1) and the top row (0), so the strip is asked only
    // for row 1 and below. If it declines, the table stays untouched.
    if (row <= 0 || !m_pStrip->MovePageUp(row))
        return;
    // The rows keep to the pages, and the selection to the page moved.
    const QString title = m_pPages->item(row, 0)->text();
    const QString tip = m_pPages->item(row, 1)->text();
    // The two rows swap texts, the moved one having been copied first because setRow replaces its
    // items. With rows A, B, C and row 2 selected, row 2 becomes B and row 1 becomes C, giving A,
    // C, B.
    setRow(row, m_pPages->item(row - 1, 0)->text(), m_pPages->item(row - 1, 1)->text());
    setRow(row - 1, title, tip);
    // Selecting the new position lets repeated clicks carry the same page further up.
    m_pPages->setCurrentCell(row - 1, 0);
    pagesChanged();
}

void CTabCtrlProperty::OnOK()
{
    m_pStrip->Name = m_pName->text();
    accept();
}
