/*
 * Turns chart settings and grid cells into one JSON text. BuildChartDocument picks between two
 * shapes by chart type: a list of named series, or a single list of values with its name beside
 * it. Both take their cells either down the columns or along the focus row, and both start with
 * the same head. An empty result means that no document was built. Captions, names and axis
 * entries pass through JsonStringLiteral and values through JsonNumberOrNull, so cell text does
 * not enter the JSON raw.
 */
#include "controls/ChartDocument.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// The value field names: each ";" item up to its first "-" (an item without "-" gives an empty
// name).
QStringList valueFieldNames(const QString &valueFields)
{
    QStringList names;
    for (const QString &item : valueFields.split(u';')) {
        const qsizetype dash = item.indexOf(u'-');
        names.append(dash < 0 ? QString() : item.left(dash));
    }
    return names;
}

// The first column from 1 whose header is name (field names compare without regard to case, as
// the databases compare them); -1 for none.
int columnOf(const ChartGrid &grid, const QString &name)
{
    // Starts at 1 because fields begin there, which lets callers test for a hit with "> 0".
    for (int c = 1; c < grid.columns; ++c)
        if (grid.text(0, c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString quotedColumn(const ChartGrid &grid, int column)
{
    QStringList items;
    for (int r = 1; r < grid.rows; ++r)
        items.append(JsonStringLiteral(grid.text(r, column)));
    return items.join(u',');
}

QString plainColumn(const ChartGrid &grid, int column)
{
    QStringList items;
    for (int r = 1; r < grid.rows; ++r)
        items.append(JsonNumberOrNull(grid.text(r, column)));
    return items.join(u',');
}

// The shared opening of both shapes. It ends in a comma with the object still open, so the caller
// must append further keys and the closing brace.
QString documentHead(const ChartSettings &s)
{
    return QStringLiteral("{\"ChartType\":\"%1\",\"ChartCaption\":%2,\"XCaption\":%3,"
                          "\"YCaption\":%4,\"XAngle\":\"%5\",")
        .arg(s.chartType)
        .arg(JsonStringLiteral(s.caption), JsonStringLiteral(s.xCaption),
             JsonStringLiteral(s.yCaption))
        .arg(s.xAngle);
}

// Direction 1 gives one series, named after the sign field, with the focus row's cells under the
// value fields. Direction 0 gives one series per value field, with the sign column as the axis:
// "Price-1;Qty-2" yields the series Price and Qty. A value field without a column keeps its series
// there, with empty data.
QString seriesDocument(const ChartSettings &s, const ChartGrid &grid)
{
    QStringList axis;
    QStringList series;
    if (s.valueDirection == 1) {
        if (grid.focusRow <= 0)
            return QString();
        QStringList values;
        for (const QString &name : valueFieldNames(s.valueFields)) {
            if (name.isEmpty())
                continue;
            axis.append(JsonStringLiteral(name));
            const int column = columnOf(grid, name);
            if (column > 0)
                values.append(JsonNumberOrNull(grid.text(grid.focusRow, column)));
        }
        // Both texts go into one arg call, so a "%2" inside the name is not taken for a
        // placeholder.
        series.append(QStringLiteral("{\"name\":%1,\"data\":[%2]}")
                          .arg(JsonStringLiteral(s.signField), values.join(u',')));
    } else if (s.valueDirection == 0) {
        if (s.signField.isEmpty())
            return QString();
        const int signColumn = columnOf(grid, s.signField);
        // The column arrives already joined by commas, so the axis list holds it as a single item
        // and the later join leaves it unchanged.
        if (signColumn > 0)
            axis.append(quotedColumn(grid, signColumn));
        for (const QString &name : valueFieldNames(s.valueFields)) {
            const int column = columnOf(grid, name);
            series.append(QStringLiteral("{\"name\":%1,\"data\":[%2]}")
                              .arg(JsonStringLiteral(name),
                                   column > 0 ? plainColumn(grid, column) : QString()));
        }
    } else {
        return QString();
    }
    return documentHead(s) + QStringLiteral("\"xAxis\":[%1],\"Series\":[%2]}")
                         .arg(axis.join(u','), series.join(u','));
}

QString singleSeriesDocument(const ChartSettings &s, const ChartGrid &grid)
{
    QStringList axis;
    QStringList values;
    QString seriesName;
    if (s.valueDirection == 1) {
        if (grid.focusRow <= 0)
            return QString();
        for (int c = 1; c < grid.columns; ++c) {
            axis.append(JsonStringLiteral(grid.text(0, c)));
            values.append(JsonNumberOrNull(grid.text(grid.focusRow, c)));
        }
        seriesName = s.signField;
    } else if (s.valueDirection == 0) {
        if (s.signField.isEmpty())
            return QString();
        // Only the first value field counts: "Price-1;Qty-2" gives "Price". Without a "-" indexOf
        // gives -1, and left(-1) returns the whole text.
        const QString valueField = s.valueFields.left(s.valueFields.indexOf(u'-'));
        const int signColumn = columnOf(grid, s.signField);
        const int valueColumn = columnOf(grid, valueField);
        // Axis and values are filled together, one pair per data row, so they stay equally long.
        // If either column is missing, both stay empty and the document is still built.
        if (signColumn > 0 && valueColumn > 0) {
            for (int r = 1; r < grid.rows; ++r) {
                axis.append(JsonStringLiteral(grid.text(r, signColumn)));
                values.append(JsonNumberOrNull(grid.text(r, valueColumn)));
            }
        }
        seriesName = valueField;
    } else {
        return QString();
    }
    return documentHead(s) + QStringLiteral("\"SignField\":%1,\"xAxis\":[%2],\"Series\":[%3]}")
                         .arg(JsonStringLiteral(seriesName), axis.join(u','), values.join(u','));
}

} // namespace

QString BuildChartDocument(const ChartSettings &settings, const ChartGrid &grid)
{
    // Row 0 must exist for the field names, and calling an empty std::function would throw. A grid
    // with only the header row passes and gives empty lists.
    if (grid.rows < 1 || !grid.text)
        return QString();
    switch (settings.chartType) {
    case 1: case 2: case 5: case 6: case 8:
        return seriesDocument(settings, grid);
    case 3: case 9:
        return singleSeriesDocument(settings, grid);
    default:
        return QString();
    }
}

QString JsonStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += u"\\\""; break;
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString JsonNumberOrNull(const QString &cell)
{
    static const QRegularExpression jsonNumber(
        QStringLiteral("^-?(?:0|[1-9][0-9]*)(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?$"));
    const QString text = cell.trimmed();
    // Text that is already a JSON number goes out as written, so a long decimal loses no digits to
    // a double.
    if (jsonNumber.match(text).hasMatch())
        return text;
    // Other spellings of a number ("+5", "007", ".5", "5.") in the shortest JSON form.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value))
        return QString::number(value, 'g', 15);
    return QStringLiteral("null");
}
