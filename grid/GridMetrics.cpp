/*
 * Measures text for the grid's layout, either from real fonts or from fixed character sizes. The
 * real-font class keeps two font slots: each query first finds or fills a slot, then answers from
 * that slot's stored facts or text widths and measures only what is absent. These stores are
 * mutable, so the const queries change them.
 */
#include "grid/GridMetrics.h"

#include <QFontMetrics>

int QtGridMetrics::slotFor(const QFont &font) const
{
    // A copy of a slot's font is found without comparing the fonts' attributes.
    for (int i = 0; i < 2; ++i)
        if (m_Metrics[i] && font.isCopyOf(m_Fonts[i]))
            return i;
    // Equal fonts built separately are no copies of each other, so a comparison by attributes
    // follows before a slot is given up.
    for (int i = 0; i < 2; ++i)
        if (m_Metrics[i] && font == m_Fonts[i])
            return i;
    // Slots are refilled in turn, not by last use: after fonts A and B fill 0 and 1, a third font
    // takes slot 0 even if A was just used.
    const int slot = m_nNext;
    m_nNext = 1 - m_nNext;
    m_Fonts[slot] = font;
    m_Metrics[slot].emplace(font);
    // Facts and widths belong to the replaced font; kept, they would answer for the new one with
    // old sizes.
    m_Facts[slot].reset();
    m_Widths[slot].clear();
    return slot;
}

GridMetrics::FontFacts QtGridMetrics::fontFacts(const QFont &font) const
{
    const int slot = slotFor(font);
    if (!m_Facts[slot]) {
        const QFontMetrics &fm = *m_Metrics[slot];
        FontFacts facts;
        facts.spaceWidth = fm.horizontalAdvance(QLatin1Char(' '));
        facts.charHeight = fm.height();
        facts.externalLeading = qMax(0, fm.leading());
        facts.averageCharWidth = fm.averageCharWidth();
        m_Facts[slot] = facts;
    }
    return *m_Facts[slot];
}

QSize QtGridMetrics::textExtent(const QFont &font, const QString &text) const
{
    constexpr qsizetype kKeptWidths = 4096;
    const int slot = slotFor(font);
    const QFontMetrics &fm = *m_Metrics[slot];
    QHash<QString, int> &widths = m_Widths[slot];
    auto found = widths.constFind(text);
    if (found == widths.cend()) {
        // Emptying comes before the insert, so the iterator from insert stays valid for the
        // return.
        if (widths.size() >= kKeptWidths)
            widths.clear();
        found = widths.insert(text, fm.horizontalAdvance(text));
    }
    return QSize(found.value(), fm.height());
}

GridMetrics::FontFacts FixedGridMetrics::fontFacts(const QFont &) const
{
    FontFacts facts;
    facts.spaceWidth = m_charWidth;
    facts.charHeight = m_charHeight;
    facts.externalLeading = m_leading;
    facts.averageCharWidth = m_charWidth;
    return facts;
}

QSize FixedGridMetrics::textExtent(const QFont &font, const QString &text) const
{
    // With the defaults, five characters measure 35 wide, or 40 at semibold.
    const int perChar = m_charWidth + (font.weight() >= QFont::DemiBold ? 1 : 0);
    return QSize(int(text.size()) * perChar, m_charHeight);
}

const GridMetrics &defaultGridMetrics()
{
    static const QtGridMetrics metrics;
    return metrics;
}
