#pragma once
// The chart document handed to the chart page's InitChart: a JSON text built from the cells of
// the sending grid, in the key order the page reads. Texts go in as JSON strings; cells of the
// value lists go in as numbers, or null when they hold no number.
#include <QString>

#include <functional>

// The cells of a grid as the chart reads them: row 0 holds the field names, data rows are
// 1 .. rows - 1, columns 1 .. columns - 1 hold fields.
struct ChartGrid {
    int rows = 0;
    int columns = 0;
    int focusRow = 0; // 0 or less: no data row has the focus
    std::function<QString(int row, int column)> text;
};

// The chart's settings that shape its document.
struct ChartSettings {
    int chartType = 1;
    int valueDirection = 0; // 0 by columns, 1 the focus row
    QString signField;
    QString valueFields; // "field-n" items joined by ";"
    QString caption;
    QString xCaption;
    QString yCaption;
    int xAngle = 0;
};

// The document for the grid; empty when the type builds none (4, 7, unknown), a value
// direction 1 grid has no focus row, or a value direction 0 chart has no sign field.
QString BuildChartDocument(const ChartSettings &settings, const ChartGrid &grid);

// text as a JSON string, with its quotes.
QString JsonStringLiteral(const QString &text);
// A cell of a value list: the number it holds, or null.
QString JsonNumberOrNull(const QString &cell);
