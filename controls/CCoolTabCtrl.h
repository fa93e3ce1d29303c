#pragma once
// The tab strip (control kind 13): a row of tabs it draws itself over an area in which one page
// window is shown. In designed windows every page is a CTabCtrlTemplate holding its own controls;
// the grid's property sheet uses the strip with ordinary pages. Tabs are laid out by their titles,
// a tab too narrow for its tip text shows it in a title tip, a click tells its page, and commands
// the pages cannot answer go on to the window.
#include "controls/TabStripLayout.h"
#include "platform/WinTypes.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class CTabCtrlTemplate;
class CTextTipWnd;

class CCoolTabCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CCoolTabCtrl(QWidget *parent = nullptr);
    // Deletes every page window with its entry, the title tip and the icons.
    ~CCoolTabCtrl() override;

    // Creates the strip in parent at rect (parent coordinates): style bits from the window style
    // (none: tabs at the top), font, icons and title tip. False only without a parent.
    bool Create(bool border, const QRect &rect, QWidget *parent, int windowStyle = 0);

    // Appends an existing window as a page; the strip owns it from now on. It is placed on the
    // page area and hidden. A page whose shown flag is 0 keeps its place but has no tab.
    void AddPage(QWidget *page, const QString &title, int shown = 1);
    // Creates a tab page with that title and tip and appends it; null when it cannot be created.
    CTabCtrlTemplate *AddTemplatePage(const QString &title, const QString &tip = QString());
    // The tab rectangles from the titles; every page window to the page area.
    void RecalcLayout();
    // Shows the page at index instead of the active one (directly or sliding in).
    void SetActivePage(int index);
    // Removes every page (their controls deleted with the data service told) and repaints.
    void RemoveAllPages();
    // Removes the first page with that title the same way.
    void RemovePage(const QString &title);
    // Removes the page at index the same way; the active index keeps to the page shown (-1 when
    // that was the page removed). Nothing for an index out of range.
    void RemovePageAt(int index);
    QWidget *GetPage(int index) const;
    QString GetPageTitle(int index) const;
    QString GetPageTip(int index) const;
    void RenamePage(const QString &oldTitle, const QString &newTitle);
    void SetPageTip(const QString &title, const QString &tip);
    // The same for the page at index (two pages may share a title).
    void RenamePageAt(int index, const QString &newTitle);
    void SetPageTipAt(int index, const QString &tip);
    // Moves the page one place towards the front: 0 for index 0 or less, else 1. The active
    // index moves with the page shown.
    int MovePageUp(int index);

    int PageCount() const { return int(m_pages.size()); }
    // The tab rectangle of a page, as the last layout left it.
    TabRect TabRectOf(int index) const;
    // What a page's tab shows, as it is drawn.
    TabContent TabContentOf(int index) const;
    int Style() const { return m_nStyle; }
    const QFont &TabFont() const { return m_font; }
    CTextTipWnd *TitleTip() const { return m_pTitleTip.get(); }

    // WM_DATACHANGE and WM_SENDTOWND.
    LRESULT OnDataChange(int code, LPARAM lParam);
    LRESULT OnSendToWnd(WPARAM wParam, LPARAM lParam);

    // Design value, loaded by the window builder (Str1), and the shown page: -1 for none.
    QString Name;
    int ActivePage = -1;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct PageEntry {
        QPointer<QWidget> window;
        QString title;
        bool active = false; // shows the active icon
        int shown = 1;
        QString tip;
        TabRect rect;
    };

    int textWidth(const QString &text) const;
    QRect pageRect(int inset) const;
    void slideStep();
    void drawTab(class QPainter &painter, int index);
    void destroyEntry(PageEntry &entry);

    bool m_bErase = true;
    bool m_bBorder = false;
    QFont m_font;
    int m_nStyle = TCS_BOTTOM;
    int m_nFrameWidth = 1;
    std::unique_ptr<CTextTipWnd> m_pTitleTip;
    QIcon m_hActiveIcon;
    QIcon m_hInactiveIcon;
    QList<PageEntry> m_pages;
    QTimer m_slideTimer;
    int m_nSlideTick = 0;
    int m_nSlideStep = 0;
    int m_nControlId = 0;
};
