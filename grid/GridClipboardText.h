#pragma once
// The text forms of the grid's clipboard: the selected block as tab- and line-separated text, and
// pasted text cut into lines and fields.
#include <QList>
#include <QString>
#include <QStringList>

class GridCellStore;

// The selected block, rows joined by "\r\n" and columns by "\t"; an empty selected cell gives
// " ", a cell of the block that is not selected gives nothing. Null when nothing is selected.
QString BuildSelectionText(const GridCellStore &store);

// The fields of each line of a pasted text, in order. Lines end at "\n"; an empty line that ended
// at "\n" counts as " "; fields are split at tab, comma and line feed, runs of separators counting
// as one, and each field is trimmed of surrounding white space.
QList<QStringList> SplitPasteText(const QString &text);
