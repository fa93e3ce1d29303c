#pragma once
// The columns of a dialog's report list: titles and widths, in order.
#include <QList>
#include <QPair>
#include <QString>

class QTableWidget;

void SetReportColumns(QTableWidget *list, const QList<QPair<QString, int>> &columns);
