#pragma once
// The parameter lists of the transaction dialogs: columns "参数名称" and "参数值" of 80 pixels in
// the lists' pale blue look; values are edited in place, names only where allowed.
#include "reminders/core/ParameterDocument.h"

class QTableWidget;
class QWidget;

QTableWidget *CreateParameterList(QWidget *parent, bool namesEditable);
void AddParameterRow(QTableWidget *list, const QString &name, const QString &value, bool nameEditable);
// The rows (name, value) in order.
ParameterValues ParameterRows(const QTableWidget *list);
