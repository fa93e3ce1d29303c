#pragma once
// The tab strip's geometry as plain functions of its sizes and text widths: the tab row, the page
// area, the tab rectangles, what a tab shows and how a long title is shortened.
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

// Style bits of a tab strip.
enum TabStripStyle {
    TCS_TOP = 1,    // tabs at the top
    TCS_BOTTOM = 2, // tabs at the bottom
    TCS_EQUAL = 4,  // tabs of equal width
    TCS_SLIDE = 8,  // the page slides in on a page change
};

// A rectangle by its four edges, as the strip computes and draws it.
struct TabRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool contains(const QPoint &p) const
    {
        return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    }
    bool operator==(const TabRect &) const = default;
    // As a widget rectangle: from left, top to right, bottom exclusive.
    QRect toRect() const { return QRect(left, top, right - left, bottom - top); }
};

// Height of the tab row in pixels.
constexpr int kTabRowHeight = 23;
// Width a tab gives its icon and the space around the title.
constexpr int kTabIconRoom = 18;
constexpr int kTabTextRoom = 9;

// The page area of a client rectangle (width × height from 0, 0); for tabs at the top or the
// bottom it leaves room for the row.
TabRect TabPageArea(int width, int height, int style);
// The area made smaller by inset on every side (the frame width + 1 for page windows).
TabRect Deflated(const TabRect &r, int inset);
// The tab row of a window of that size.
TabRect TabRowRect(int width, int height, int style);
// The natural width of a tab: its title's width + 9, + 18 with an icon.
int NaturalTabWidth(int titleWidth, bool hasIcon);
// The tab rectangles in the row: natural (or equal) widths, and when they need more room than the
// row has, every tab wider than the average cut to it.
QList<TabRect> LayoutTabs(const TabRect &row, const QList<int> &naturalWidths, bool equalWidths);

// What one tab shows inside its rectangle.
struct TabContent {
    bool icon = false;
    QPoint iconPos;      // top-left of the 16 × 16 icon
    TabRect textRect;    // where the title is drawn
    QString text;        // the title, shortened to fit
};

// The title as drawn in a width: while wider, two characters are dropped from its end, at most
// ten times; when any were dropped, two more go and "..." is appended.
QString ShortenTitle(const QString &title, int available,
                     const std::function<int(const QString &)> &textWidth);
// The content of a tab: icon place and text rectangle by the strip's style and the tab's state.
TabContent PlanTabContent(const TabRect &tab, int style, bool active, bool hasIcon,
                          const QString &title,
                          const std::function<int(const QString &)> &textWidth);
