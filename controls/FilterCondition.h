#pragma once
// The filters of the controls that requery their own statement (the pick list, the icon table):
// the fuzzy query's condition and the field list handed to the advanced filter dialog.
#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// Fills the "?name" parameters of a fuzzy query condition with the values the control's window
// answers (whole words, each an SQL literal). A condition that then holds "%%" (an empty value
// between the wildcards) shows "模糊查询不能为空" and gives false.
bool FuzzyFilterCondition(QWidget *control, const QString &value, QString *condition);

// The advanced filter's field list: a Contents document with one ITEM per field (text = the
// field name, TYPE = its ADO type).
QString FilterFieldList(const QList<QPair<QString, int>> &fields);
