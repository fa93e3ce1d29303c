/*
 * Runs the property sheet of a grid and coordinates its four pages. OnInitDialog builds the pages,
 * gives each the same view, grid and window, initialises them and then fills their field lists
 * from the grid's statement. While the sheet is open, a WM_SQLTEXTCHANGE message carries a new
 * statement into RefreshFieldLists. OnOK goes through the pages twice, first to check and then to
 * write.
 */
#include "designer/CGridPropertySet.h"

#include "controls/CCoolTabCtrl.h"
#include "designer/CDlgView.h"
#include "designer/CGridBaseSet.h"
#include "designer/CGridCalSet.h"
#include "designer/CGridModifySet.h"
#include "designer/CGridSection.h"
#include "designer/PropertyHelpers.h"
#include "foundation/WindowMessages.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QPushButton>
#include <QVBoxLayout>

CGridPropertySet::CGridPropertySet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("261"));
    setWindowTitle(QStringLiteral("表格设置"));
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CGridPropertySet::OnOK);
    auto *layout = new QVBoxLayout(this);
    // The strip sits at (5, 5, 650, 430); the buttons below it.
    layout->setContentsMargins(5, 440, 5, 5);
    layout->addLayout(buttons.layout);
    resize(660, 480);
}

int CGridPropertySet::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CGridPropertySet::OnInitDialog()
{
    m_pBase = new CGridBaseSet;
    m_pSection = new CGridSection;
    m_pCal = new CGridCalSet;
    m_pModify = new CGridModifySet;
    const QList<CGridSheetPage *> pages = {m_pBase, m_pSection, m_pCal, m_pModify};
    // The pages read Grid and View in their OnInitDialog, so these members are set for all of them
    // before the loop below calls it.
    for (CGridSheetPage *page : pages) {
        page->View = View;
        page->Grid = Grid;
        page->Window = Window;
        page->Sheet = this;
    }
    m_pStrip = new CCoolTabCtrl(this);
    m_pStrip->setObjectName(QLatin1String(kStrip));
    m_pStrip->Create(false, QRect(), this);
    const QStringList titles = {QStringLiteral("基本设置"), QStringLiteral("主从显示"),
                                QStringLiteral("相关计算"), QStringLiteral("增删改")};
    for (int i = 0; i < pages.size(); ++i) {
        // The pages were created without a parent; from here on the strip owns them.
        pages.at(i)->setParent(m_pStrip);
        pages.at(i)->OnInitDialog();
        m_pStrip->AddPage(pages.at(i), titles.at(i), 1);
    }
    // Comes after every page's OnInitDialog, because the section page sets up its format list
    // there and the lists filled here have to exist in their final form.
    if (Grid)
        RefreshFieldLists(Grid->SQLText);
    m_pStrip->SetActivePage(0);
    // The strip ends at y 5 + 430 = 435, which leaves 5 pixels above the button row, whose top
    // margin is 440.
    m_pStrip->setGeometry(5, 5, 650, 430);
    m_pStrip->show();
}

void CGridPropertySet::RefreshFieldLists(const QString &sql)
{
    if (sql.isEmpty())
        return;
    QList<DataReplyColumn> columns;
    if (!QueryStatementColumns(sql, &columns)) {
        // A failure counts only while no statement was ever read. After one success the lists
        // still show those fields, so a later failure leaves the flag false and the section page
        // goes on writing its columns.
        if (!m_bFieldsRead)
            m_bFieldListFailed = true;
        return;
    }
    m_bFieldsRead = true;
    m_bFieldListFailed = false;
    QStringList names;
    for (const DataReplyColumn &column : std::as_const(columns))
        names << column.name;
    // Refilling a list drops its selection, as the auto-number box shows, so the selecting calls
    // have to follow the filling ones.
    m_pBase->SetFieldNames(names);
    m_pModify->SetFieldNames(names);
    m_pSection->SetFieldColumns(columns);
    if (!Grid)
        return;
    // The stored values, not what the pages chose since the sheet opened.
    m_pBase->SelectKeyFields(Grid->DataKeyField);
    m_pModify->SelectAutoField(Grid->AutoField);
    m_pSection->CopySavedFormats(Grid->ShowFormat);
}

void CGridPropertySet::OnOK()
{
    const QList<CGridSheetPage *> pages = {m_pBase, m_pSection, m_pCal, m_pModify};
    // The first page that refuses ends the whole OK, with no page written yet. The null tests
    // cover a call before OnInitDialog.
    for (CGridSheetPage *page : pages)
        if (page && !page->CheckPage())
            return;
    for (CGridSheetPage *page : pages)
        if (page)
            page->WritePage();
    accept();
}

bool CGridPropertySet::event(QEvent *event)
{
    if (platform::WindowMessage *m = platform::asWindowMessage(event)) {
        if (m->message() == WM_SQLTEXTCHANGE) {
            // The message carries the address of a QString that is read only during this call, so
            // the sender has to keep it alive until the event is handled. A null address is
            // ignored, yet the message still counts as handled.
            if (const auto *sql = reinterpret_cast<const QString *>(m->lParam))
                RefreshFieldLists(*sql);
            m->result = 0;
            return true;
        }
    }
    return QDialog::event(event);
}

bool EditGridProperties(QWidget *control, CDlgView *view)
{
    auto *grid = qobject_cast<CGridCtrl *>(control);
    if (!grid)
        return false;
    CGridPropertySet sheet(view ? view->window() : nullptr);
    sheet.View = view;
    sheet.Window = view ? view->DesignedWindow() : nullptr;
    sheet.Grid = grid;
    return sheet.DoModal() == 1;
}
