#pragma once
// The administration dialogs' read-only result lists: report view, full-row selection, grid
// lines, a pale blue background with blue text.
#include <QTreeWidget>

QTreeWidget *CreateReportList(QWidget *parent, const QString &id);
// Replaces the columns (80 pixels each unless widths are given) and empties the list.
void SetReportColumns(QTreeWidget *list, const QStringList &headers, const QList<int> &widths = {});
