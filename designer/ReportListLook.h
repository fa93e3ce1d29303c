#pragma once
// A report list of a property dialog in the shared look (StyleReportList) with the given
// column titles and widths, and its rows as texts.
#include <QList>
#include <QStringList>

class QTableWidget;

void SetReportListLook(QTableWidget *list, const QStringList &titles, const QList<int> &widths);
// The cells of a row as texts, in column order (an empty cell gives an empty text).
QStringList ReportListRow(const QTableWidget *list, int row);
// Appends a row of texts; writes the texts over an existing row when row is not negative.
void SetReportListRow(QTableWidget *list, int row, const QStringList &cells);
