/*
 * Computes where a tab strip's row, page and tabs lie and what a tab shows, keeping no state and
 * drawing nothing. LayoutTabs divides a row such as TabRowRect gives by the widths from
 * NaturalTabWidth, and PlanTabContent then places icon and title inside one tab, shortening the
 * title through ShortenTitle. Text is measured by the caller's textWidth.
 */
#include "controls/TabStripLayout.h"

#include <QPoint>

TabRect TabPageArea(int width, int height, int style)
{
    TabRect r{0, 0, width, height};
    if (style & TCS_TOP) {
        r = {2, kTabRowHeight, width - 2, height - 2};
    } else if (style & TCS_BOTTOM) {
        r = {2, 2, width - 2, height - kTabRowHeight};
    }
    return r;
}

TabRect Deflated(const TabRect &r, int inset)
{
    return {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
}

TabRect TabRowRect(int width, int height, int style)
{
    if (style & TCS_TOP)
        return {2, 0, width - 6, kTabRowHeight};
    if (style & TCS_BOTTOM) {
        // The row starts where TabPageArea ends the page: at height 100 it runs from 77 to 99, and
        // the page stops at 77.
        const int bottom = height - 1;
        return {6, bottom - 22, width - 6, bottom};
    }
    return {0, 0, width, height};
}

int NaturalTabWidth(int titleWidth, bool hasIcon)
{
    return titleWidth + kTabTextRoom + (hasIcon ? kTabIconRoom : 0);
}

QList<TabRect> LayoutTabs(const TabRect &row, const QList<int> &naturalWidths, bool equalWidths)
{
    QList<TabRect> tabs;
    const int count = int(naturalWidths.size());
    if (count == 0)
        return tabs;
    const int rowWidth = row.right - row.left;
    int x = row.left;
    int total = 0;
    for (int natural : naturalWidths) {
        const int width = equalWidths ? rowWidth / count : natural;
        tabs.append({x, row.top, x + width - 1, row.bottom});
        x += width;
        total += width;
    }
    if (total > rowWidth && !equalWidths) {
        // In a row from 0 to 100, widths 30, 80 and 40 need 150; the average is 33, and the tabs
        // become 0 to 30, 31 to 64 and 65 to 98. Room that a narrow tab leaves is not shared out.
        const int average = rowWidth / count;
        x = row.left;
        for (int i = 0; i < count; ++i) {
            const int width = qMin(naturalWidths.at(i), average);
            tabs[i] = {x, row.top, x + width, row.bottom};
            x += width + 1;
        }
    }
    return tabs;
}

QString ShortenTitle(const QString &title, int available,
                     const std::function<int(const QString &)> &textWidth)
{
    QString text = title;
    int drops = 0;
    while (drops < 10 && textWidth(text) > available) {
        text.chop(2);
        ++drops;
    }
    // At 10 pixels a character and 70 available, ten characters drop to six, then to four before
    // the dots.
    if (drops > 0) {
        text.chop(2);
        text += QStringLiteral("...");
    }
    return text;
}

TabContent PlanTabContent(const TabRect &tab, int style, bool active, bool hasIcon,
                          const QString &title,
                          const std::function<int(const QString &)> &textWidth)
{
    int t = tab.top;
    int b = tab.bottom;
    if (style & TCS_BOTTOM) {
        if (active)
            t = tab.top - 1;
        else
            b = tab.bottom - 1;
        t -= 1;
    } else if (!active) {
        t = tab.top + 2;
    }
    TabContent content;
    const int contentLeft = tab.left + 5;
    const int contentRight = tab.right - 2;
    int textLeft = contentLeft;
    if (contentRight - contentLeft > 16 && hasIcon) {
        content.icon = true;
        content.iconPos = QPoint(contentLeft, t + 3);
        textLeft = tab.left + 23;
    }
    content.textRect = {textLeft, t + 5, contentRight, b};
    // An uncut tab of natural width has a pixel to spare: a 40 pixel title with an icon gets width
    // 67, edges 0 and 66, and text room from 23 to 64.
    if (!title.isEmpty())
        content.text = ShortenTitle(title, contentRight - textLeft, textWidth);
    return content;
}
