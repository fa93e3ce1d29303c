/*
 * Sets the table's column count first, then gives each column the title and width of the pair at
 * its index.
 */
#include "designer/ReportListColumns.h"

#include <QTableWidget>

void SetReportColumns(QTableWidget *list, const QList<QPair<QString, int>> &columns)
{
    list->setColumnCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        list->setHorizontalHeaderItem(i, new QTableWidgetItem(columns[i].first));
        list->setColumnWidth(i, columns[i].second);
    }
}
