#pragma once
// The filters of the controls that requery their own statement (the pick list, the icon table):
// the fuzzy query's condition and the field list handed to the advanced filter dialog.
#include "foundation/SafeLiteral.h"

#include <QList>
#include <QPair>
#include <QString>

class QWidget;
struct MessageArgs;

// The condition of a fuzzy query command (MT_FUZZY_FILTER). One its sender filled already
// (FromValues) is taken as it stands: its values are never read again. A designer's condition gets
// the values ask answers for its "?name" references, each an SQL literal of its place, in one
// pass. A condition that then holds "%%" (an empty value between the wildcards) shows
// "模糊查询不能为空" over boxParent and gives false, as does one with a value where none can
// stand (the reason).
bool FuzzyFilterCondition(const MessageArgs &args, const ReferenceLookup &ask, QWidget *boxParent,
                          QString *condition);

// The advanced filter's field list: a Contents document with one ITEM per field (text = the
// field name, TYPE = its ADO type).
QString FilterFieldList(const QList<QPair<QString, int>> &fields);
