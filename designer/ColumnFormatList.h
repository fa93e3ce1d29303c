#pragma once
// The column format list of the grid's master/detail page and of the pick list's dialog: one row
// per field of the statement with its width, decimals and date format (and, for the pick list,
// the field's type in a hidden column), edited in place, and the column format document it
// writes: root ITEM, one child ITEM per row, text = field, attributes WIDTH, PRECISION,
// DATEFORMAT (and TYPE), each written even when empty.
#include "controls/DataReplyDocument.h"

#include <QList>
#include <QString>

class CEditListCtrl;

// Columns "字段" (read-only), "列宽度", "列精度", "日期格式" at the widths given, and with
// withType the hidden "字段类型"; the two drop-down lists of the format columns.
void SetUpColumnFormatList(CEditListCtrl *list, const QList<int> &widths, bool withType);
// The rows again: one per column of a statement, in order, the type cell from the column's type.
void FillColumnFormatRows(CEditListCtrl *list, const QList<DataReplyColumn> &columns);
// One row per ITEM of a stored document (field, then the attributes in column order).
void LoadColumnFormatRows(CEditListCtrl *list, const QString &document);
// Copies WIDTH, PRECISION and DATEFORMAT of each stored ITEM onto every row of the same field.
void CopySavedColumnFormats(CEditListCtrl *list, const QString &document);
// The document of the rows; the root alone for no rows.
QString ColumnFormatText(const CEditListCtrl *list);
