#pragma once
// The report lists of the property dialogs: full-row single selection, grid lines, blue text on
// RGB(247, 247, 255), no in-place editing, and the given column titles and widths.
#include <QList>
#include <QPair>
#include <QString>

class QTableWidget;

void StyleReportList(QTableWidget *list, const QList<QPair<QString, int>> &columns);
