#pragma once
// Text measurement for the grid's layout. The grid asks this interface instead of a drawing
// context, so the layout can be computed (and tested) with fixed metrics.
#include <QFont>
#include <QHash>
#include <QFontMetrics>
#include <optional>
#include <QSize>
#include <QString>

class GridMetrics {
public:
    struct FontFacts {
        int spaceWidth = 0;      // width of " "
        int charHeight = 0;      // character cell height
        int externalLeading = 0; // extra line spacing the font asks for
        int averageCharWidth = 0;
    };

    virtual ~GridMetrics() = default;
    virtual FontFacts fontFacts(const QFont &font) const = 0;
    // Extent of the whole text on one line.
    virtual QSize textExtent(const QFont &font, const QString &text) const = 0;
};

// Measures with the real font. Keeps the metrics of the fonts last asked for, since nearly every
// cell shares the grid font (or its semibold form).
class QtGridMetrics : public GridMetrics {
public:
    FontFacts fontFacts(const QFont &font) const override;
    QSize textExtent(const QFont &font, const QString &text) const override;

private:
    // The slot of the font's metrics, made when it holds another font.
    int slotFor(const QFont &font) const;
    mutable QFont m_Fonts[2];
    mutable std::optional<QFontMetrics> m_Metrics[2];
    mutable std::optional<FontFacts> m_Facts[2];
    // The widths of texts measured in each slot's font: headings and cells come back with every
    // page, and laying a text out costs far more than looking its width up.
    mutable QHash<QString, int> m_Widths[2];
    mutable int m_nNext = 0;
};

// Every character charWidth wide (one more at semibold or heavier weight), charHeight high.
class FixedGridMetrics : public GridMetrics {
public:
    explicit FixedGridMetrics(int charWidth = 7, int charHeight = 13, int leading = 0)
        : m_charWidth(charWidth), m_charHeight(charHeight), m_leading(leading)
    {
    }
    FontFacts fontFacts(const QFont &font) const override;
    QSize textExtent(const QFont &font, const QString &text) const override;

private:
    int m_charWidth;
    int m_charHeight;
    int m_leading;
};

// The metrics used when a grid is given none.
const GridMetrics &defaultGridMetrics();
