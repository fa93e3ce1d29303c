#pragma once
// Filling "?name" parameters: from a window's controls, from a data document of named values, or
// with neutral test values.
#include "foundation/SafeLiteral.h"

#include <QString>

class QObject;

// Asks window for the value of each "?name" of text (WM_SENDTOWND MT_GET_VALUE with Target =
// name) and replaces the whole-word "?name" where a receiver answered. Unanswered references stay.
// Callers put these texts into SQL, so by default each value becomes an SQL literal for its
// place; pass AsWritten for texts that are no statement, Script for JavaScript.
// With stopAtFirstMissing the filling ends at the first name that nobody answers.
QString SubstituteParamsFromWindow(const QString &text, QObject *window,
                                   ParamLiteral literal = ParamLiteral::Sql,
                                   bool stopAtFirstMissing = false);

// Replaces each "?name" of text whose name is a child element of the data document's root by
// that element's text (an SQL literal by default) and returns a Contents document of the values
// used (ITEM, KEY = name, text = the value as given). An unreadable document or one without a
// root gives the empty text and leaves text unchanged.
QString SubstituteParamsFromData(QString &text, const QString &dataDocument,
                                 ParamLiteral literal = ParamLiteral::Sql);

// A copy of text that can be test-run: "?name" and "~name" become "1900-01-01" when their first
// reference follows "'" or "#", else "0"; filter placeholders get the empty condition; user
// built-ins are replaced (as SQL literals).
QString FillParamDefaults(const QString &text);
