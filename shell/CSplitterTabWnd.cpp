/*
 * Keeps view class, caption and sheet record of each tab in three lists that share one index, and
 * switches between two views by giving one the whole area and hiding the other. AddTabView and
 * SelectTab set the current index and call ShowTab, which picks the view by class name; the sheet
 * view is then sent the tab's record. The navigation tab has to be added before CreateClient,
 * which throws without it. The current sheet is shared with the creator through a pointer that may
 * be null.
 */
#include "shell/CSplitterTabWnd.h"

#include "shell/CWndTab.h"

#include <stdexcept>

namespace {

// Everything of a tab record but the view-lock.
void copyWithoutLock(SheetRecord &target, const SheetRecord &source)
{
    // The target's own lock outlives the whole-record assignment, so a tab switch leaves the
    // current sheet's viewLock as it was.
    const int lock = target.viewLock;
    target = source;
    target.viewLock = lock;
}

} // namespace

CSplitterTabWnd::CSplitterTabWnd(SheetRecord *currentSheet, QWidget *parent)
    : QWidget(parent), m_pCurrentSheet(currentSheet)
{
    setObjectName(QStringLiteral("59648")); // the frame's first pane id
}

int CSplitterTabWnd::AddTabView(const QString &viewClass, const QString &caption, int moduleId)
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records[i].moduleId != moduleId)
            continue;
        // A match on tab 0 changes no selection; the caller just gets the count.
        if (i > 0) {
            m_nCurrent = i;
            ShowTab(m_viewClasses[i]);
            repaintStrip();
        }
        return TabCount();
    }
    m_viewClasses.append(viewClass);
    m_captions.append(caption);
    if (m_pTab)
        m_pTab->MarkWidthsOutOfDate();
    if (m_records.isEmpty()) {
        // The first tab gets module 0 whatever moduleId was passed, and it is appended without
        // being shown.
        SheetRecord navigation;
        navigation.moduleId = 0;
        m_records.append(navigation);
    } else {
        SheetRecord record;
        record.moduleId = moduleId;
        // With a current sheet, the new record takes its module from there and not from moduleId,
        // so the sheet must already describe the new module for the search above to find this tab
        // later.
        m_records.append(m_pCurrentSheet ? *m_pCurrentSheet : record);
    }
    const int index = TabCount() - 1;
    if (index > 0) {
        m_nCurrent = index;
        ShowTab(viewClass);
        repaintStrip();
    }
    return TabCount();
}

bool CSplitterTabWnd::CreateClient(QWidget *sheetView, QWidget *navigationView)
{
    if (m_records.isEmpty())
        throw std::invalid_argument("CSplitterTabWnd::CreateClient without the navigation tab");
    m_pTab = new CWndTab(this, this);
    m_pInner = new QWidget(this);
    m_pInner->setObjectName(QStringLiteral("InnerSplitter"));
    m_pSheetView = sheetView;
    m_pNavigationView = navigationView;
    m_pSheetView->setParent(m_pInner);
    m_pNavigationView->setParent(m_pInner);
    RecalcLayout();
    show();
    return true;
}

void CSplitterTabWnd::RecalcLayout()
{
    // Until CreateClient has run there are no inner widget and no views either, so an early resize
    // or ShowTab has to end here.
    if (!m_pTab)
        return;
    const int stripHeight = m_pTab->StripHeight();
    m_pTab->setGeometry(0, 0, width(), stripHeight);
    m_pInner->setGeometry(0, stripHeight, width(), qMax(0, height() - stripHeight));
    const QRect area(0, 0, m_pInner->width(), m_pInner->height());
    if (m_bSheetActive) {
        m_pSheetView->setGeometry(area);
        m_pSheetView->show();
        m_pNavigationView->setGeometry(area.translated(area.width(), 0));
        m_pNavigationView->hide();
    } else {
        m_pSheetView->setGeometry(QRect(0, 0, 0, area.height()));
        m_pSheetView->hide();
        m_pNavigationView->setGeometry(area);
        m_pNavigationView->show();
    }
}

void CSplitterTabWnd::resizeEvent(QResizeEvent *)
{
    RecalcLayout();
}

void CSplitterTabWnd::repaintStrip()
{
    if (m_pTab)
        m_pTab->update();
}

void CSplitterTabWnd::RemoveCurrentTab()
{
    if (m_nCurrent == 0 || m_nCurrent >= m_records.size())
        return;
    const int removed = m_nCurrent;
    // Lists, cached widths and records all drop the same index; skipping one would pair captions
    // with the wrong records. Removing tab 2 makes tab 1 current.
    m_viewClasses.removeAt(removed);
    m_captions.removeAt(removed);
    if (m_pTab)
        m_pTab->RemoveWidth(removed);
    m_records.removeAt(removed);
    m_nCurrent = removed - 1;
    if (m_nCurrent == 0) {
        ShowNavigationView();
        repaintStrip();
        return;
    }
    // The left neighbour's record becomes the current sheet before the tab is selected, because
    // ShowSheetView sends its refresh only when both name the same module.
    if (m_pCurrentSheet)
        copyWithoutLock(*m_pCurrentSheet, m_records[m_nCurrent]);
    SelectTab(m_nCurrent);
}

// Leaves the current sheet alone; a caller that changes module copies the record there first, as
// ActivateTabFromStrip does.
void CSplitterTabWnd::SelectTab(int index)
{
    if (index < 0 || index >= m_records.size())
        return;
    m_nCurrent = index;
    ShowTab(m_viewClasses[index]);
    repaintStrip();
}

void CSplitterTabWnd::ActivateTabFromStrip(int index)
{
    if (index < 0 || index >= m_records.size())
        return;
    if (m_pCurrentSheet)
        copyWithoutLock(*m_pCurrentSheet, m_records[index]);
    SelectTab(index);
}

void CSplitterTabWnd::ShowTab(const QString &viewClass)
{
    if (viewClass == kSheetViewClass)
        ShowSheetView();
    else
        ShowNavigationView();
}

void CSplitterTabWnd::ShowSheetView()
{
    m_bSheetActive = true;
    RecalcLayout();
    if (m_pSheetView && m_pCurrentSheet && m_nCurrent < m_records.size()
        && m_records[m_nCurrent].moduleId == m_pCurrentSheet->moduleId) {
        // The view gets the address of a local copy, valid only within this block; what it writes
        // there does not reach m_records.
        SheetRecord copy = m_records[m_nCurrent];
        SendMessage(m_pSheetView, WM_REFRESHVIEW, 0, LPARAM(&copy));
    }
    if (m_pSheetView)
        m_pSheetView->update();
}

void CSplitterTabWnd::ShowNavigationView()
{
    m_bSheetActive = false;
    RecalcLayout();
}
