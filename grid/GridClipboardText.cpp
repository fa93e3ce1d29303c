/*
 * Turns the selected cells into clipboard text and cuts pasted text into fields. The two are not
 * exact inverses: splitting drops empty fields and also cuts at commas.
 */
#include "grid/GridClipboardText.h"

#include "grid/GridCellStore.h"

QString BuildSelectionText(const GridCellStore &store)
{
    const GridCellSpan span = store.GetSelectedCellRange();
    if (!store.IsValid(span))
        return QString();
    QString text;
    // Separators are written for unselected cells too, to keep columns aligned: with "A" at (0,0)
    // and "B" at (1,1) selected, the text is "A\t\r\n\tB".
    for (int row = span.minRow; row <= span.maxRow; ++row) {
        for (int col = span.minCol; col <= span.maxCol; ++col) {
            if (store.GetItemState(row, col) & GCS_SELECTED) {
                const QString cellText = store.GetItemText(row, col);
                text += cellText.isEmpty() ? QStringLiteral(" ") : cellText;
            }
            if (col != span.maxCol)
                text += QLatin1Char('\t');
        }
        if (row != span.maxRow)
            text += QStringLiteral("\r\n");
    }
    return text;
}

// For example, "a,,b\n\nc" gives [a, b], [""] and [c]. A text ending in "\n" adds a last line
// without fields. Trimming also removes the "\r" of a "\r\n" ending.
QList<QStringList> SplitPasteText(const QString &text)
{
    QList<QStringList> lines;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        QString line = end < 0 ? text.mid(start) : text.mid(start, end - start);
        if (line.isEmpty() && end >= 0)
            line = QStringLiteral(" ");
        QStringList fields;
        QString field;
        for (const QChar ch : std::as_const(line)) {
            if (ch == QLatin1Char('\t') || ch == QLatin1Char(',') || ch == QLatin1Char('\n')) {
                if (!field.isEmpty())
                    fields.append(field.trimmed());
                field.clear();
            } else {
                field += ch;
            }
        }
        if (!field.isEmpty())
            fields.append(field.trimmed());
        lines.append(fields);
        if (end < 0)
            break;
        start = end + 1;
    }
    return lines;
}
