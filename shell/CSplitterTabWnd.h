#pragma once
// The tabbed client area of the main frame: the tab strip on top and, below it, either the
// navigation view or the one sheet view that all module tabs share. Tab 0 is the navigation tab
// and is never removed; switching to a module tab tells the sheet view which module to show
// (WM_REFRESHVIEW).
#include "foundation/WindowMessages.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class CWndTab;

class CSplitterTabWnd : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNavigationViewClass = QStringLiteral("CLumoView");
    static inline const QString kSheetViewClass = QStringLiteral("CSheetFormView");

    // currentSheet: the main frame's current sheet, read and written here.
    CSplitterTabWnd(SheetRecord *currentSheet, QWidget *parent = nullptr);

    // Selects the tab of the module or appends one; returns the number of tabs.
    int AddTabView(const QString &viewClass, const QString &caption, int moduleId);
    // Creates the strip and places the two views (owned from now on). Needs the navigation tab.
    bool CreateClient(QWidget *sheetView, QWidget *navigationView);
    void RemoveCurrentTab();
    void SelectTab(int index);
    void ShowTab(const QString &viewClass);
    void ShowSheetView();
    void ShowNavigationView();
    // Lays out the strip and the visible view.
    void RecalcLayout();

    // A strip press on another tab: the tab's record becomes the current sheet, then the tab is
    // shown.
    void ActivateTabFromStrip(int index);

    int CurrentTab() const { return m_nCurrent; }
    int TabCount() const { return int(m_records.size()); }
    const QStringList &Captions() const { return m_captions; }
    QStringList &Captions() { return m_captions; }
    const QList<SheetRecord> &Records() const { return m_records; }
    QList<SheetRecord> &Records() { return m_records; }
    const QStringList &ViewClasses() const { return m_viewClasses; }
    CWndTab *TabStrip() const { return m_pTab; }
    QWidget *SheetView() const { return m_pSheetView; }
    QWidget *NavigationView() const { return m_pNavigationView; }
    bool IsSheetViewActive() const { return m_bSheetActive; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void repaintStrip();

    int m_nCurrent = 0;
    QStringList m_viewClasses;
    QWidget *m_pInner = nullptr;
    CWndTab *m_pTab = nullptr;
    QStringList m_captions;
    QList<SheetRecord> m_records;
    SheetRecord *m_pCurrentSheet;
    QWidget *m_pSheetView = nullptr;
    QWidget *m_pNavigationView = nullptr;
    bool m_bSheetActive = false;
};
