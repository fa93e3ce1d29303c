/*
 * Gives a table its report-list look and then creates its columns from the pairs, in order.
 */
#include "designer/ReportListStyle.h"

#include <QColor>
#include <QHeaderView>
#include <QPalette>
#include <QTableWidget>

void StyleReportList(QTableWidget *list, const QList<QPair<QString, int>> &columns)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    // Changes a copy of the list's own palette, so colours other than these two stay as they were.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(247, 247, 255));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    list->setPalette(palette);
    // The columns have to exist before widths can be set on them.
    list->setColumnCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        list->setHorizontalHeaderItem(i, new QTableWidgetItem(columns[i].first));
        list->setColumnWidth(i, columns[i].second);
    }
}
