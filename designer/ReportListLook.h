#pragma once
// The look of the report lists in property dialogs: full-row single selection, grid lines,
// background RGB(247, 247, 255) and blue text, no in-place editing by the view itself, and the
// given column titles and widths.
#include <QList>
#include <QStringList>

class QTableWidget;

void SetReportListLook(QTableWidget *list, const QStringList &titles, const QList<int> &widths);
// The cells of a row as texts, in column order (an empty cell gives an empty text).
QStringList ReportListRow(const QTableWidget *list, int row);
// Appends a row of texts; writes the texts over an existing row when row is not negative.
void SetReportListRow(QTableWidget *list, int row, const QStringList &cells);
