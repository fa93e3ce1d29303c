/*
 * Builds the result lists in two steps: one function makes an empty, styled list without columns,
 * the other gives it columns before rows are added.
 */
#include "admin/ReportList.h"

#include <QHeaderView>

QTreeWidget *CreateReportList(QWidget *parent, const QString &id)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(id);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setStyleSheet(QStringLiteral("QTreeView { background: rgb(247,247,255); color: rgb(0,0,255); }"
                                       "QTreeView::item { border-right: 1px solid #d0d0d8;"
                                       " border-bottom: 1px solid #d0d0d8; }"));
    // Without this the last column would grow to the window's edge and ignore its given width.
    list->header()->setStretchLastSection(false);
    // A new QTreeWidget starts with one column.
    list->setColumnCount(0);
    return list;
}

void SetReportColumns(QTreeWidget *list, const QStringList &headers, const QList<int> &widths)
{
    list->clear();
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    for (int i = 0; i < headers.size(); ++i) {
        list->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        // Three headers with widths {120} give columns of 120, 80 and 80 pixels.
        list->setColumnWidth(i, i < widths.size() ? widths[i] : 80);
    }
}
