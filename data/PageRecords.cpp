/*
 * Finds cells by a linear search in list order; RecordRow::cell and CellText both end in FindCell,
 * so they agree on duplicates.
 */
#include "data/PageRecords.h"

// The pointer refers into the caller's list and must not outlive it or a change to it.
const DataReplyCell *FindCell(const QList<DataReplyCell> &cells, const QString &name,
                              Qt::CaseSensitivity names)
{
    for (const DataReplyCell &c : cells)
        if (c.name.compare(name, names) == 0)
            return &c;
    return nullptr;
}

QString CellText(const QList<DataReplyCell> &cells, const QString &name, bool *found,
                 Qt::CaseSensitivity names)
{
    const DataReplyCell *cell = FindCell(cells, name, names);
    // Tells a missing cell from one with empty text, as both return an empty string.
    if (found)
        *found = cell != nullptr;
    return cell ? cell->text : QString();
}

QString RecordRow::cell(const QString &name, bool *found) const
{
    return CellText(cells, name, found);
}
