/*
 * Sets up a table as a report list and copies rows between it and string lists; the row helpers go
 * by the table's column count, so set the columns first.
 */
#include "designer/ReportListLook.h"

#include "designer/PropertyHelpers.h"

#include <QTableWidget>

void SetReportListLook(QTableWidget *list, const QStringList &titles, const QList<int> &widths)
{
    StyleReportList(list);
    list->setColumnCount(int(titles.size()));
    list->setHorizontalHeaderLabels(titles);
    // Stops at the shorter list; a title without a width keeps the width its column has.
    for (int i = 0; i < widths.size() && i < titles.size(); ++i) {
        list->setColumnWidth(i, widths.at(i));
        // A column of width 0 keeps a value the user never sees.
        list->setColumnHidden(i, widths.at(i) == 0);
    }
}

QStringList ReportListRow(const QTableWidget *list, int row)
{
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c) {
        const QTableWidgetItem *item = list->item(row, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

void SetReportListRow(QTableWidget *list, int row, const QStringList &cells)
{
    if (row < 0) {
        // The row count before the insert is the index of the new row.
        row = list->rowCount();
        list->insertRow(row);
    }
    // Missing cells become empty texts and surplus ones are dropped.
    for (int c = 0; c < list->columnCount(); ++c)
        list->setItem(row, c, new QTableWidgetItem(c < cells.size() ? cells.at(c) : QString()));
}
