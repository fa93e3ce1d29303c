#pragma once
// Small helpers the property dialogs share.
#include "controls/DataReplyDocument.h"

#include <QList>
#include <QString>

class QComboBox;

// Selects the item whose text equals text; failing that, the first item that begins with it (the
// list's select-string search); failing that, the selection stays as it is. Returns the index
// selected, -1 when nothing matched. A freshly filled QComboBox selects its first item by itself:
// callers that must open without a selection set index -1 before.
int SelectComboText(QComboBox *combo, const QString &text);
// Selects the item whose text equals text exactly (case included), or nothing when none does: for
// names a prefix must never stand for (Edit1 is not Edit10).
void SelectExactText(QComboBox *combo, const QString &text);

// The columns of a statement as the dialogs list them: "?name" and "~name" parameters replaced by
// neutral values, sent as a query for one record (pageSize 0: without paging). False when the
// statement is empty or the request failed or was refused; *columns is then left as it was, so a
// caller can keep its stored selections.
bool QueryStatementColumns(const QString &statement, QList<DataReplyColumn> *columns,
                           int pageSize = 1);
// The column names alone.
bool QueryStatementColumnNames(const QString &statement, QStringList *names, int pageSize = 1);

class QTableWidget;
// The report-list look of the dialogs' lists: full-row single selection, grid lines, no row
// numbers, background RGB(247, 247, 255) and text RGB(0, 0, 255); without textBackground the
// background keeps the list's own colour.
void StyleReportList(QTableWidget *list, bool textBackground = true);
