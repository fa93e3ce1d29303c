#pragma once
// Filling "?name" parameters: from a window's controls, from a data document of named values, or
// with neutral test values.
#include "foundation/SafeLiteral.h"

#include <QString>
#include <QStringList>

class QObject;

// Asks ask once for each distinct "?name" of text (in order of first appearance) and, for a name
// nobody answers, for its shorter names (ReferenceNames.h), longest first, until one is answered:
// the names answered with their answers, in the order asked. With stopAtFirstMissing the asking
// ends at the first reference that nothing answers.
QList<QPair<QString, QString>> AskReferenceValues(const QString &text, const ReferenceLookup &ask,
                                                  bool stopAtFirstMissing = false);

// Asks as AskReferenceValues does and replaces, in one pass over text, each reference whose name
// got an answer by the answer's literal. A value is never looked at again; references without
// an answer stay.
QString FillAskedReferences(const QString &text, const ReferenceLookup &ask, ParamLiteral literal);

// Asks window for the value of each "?name" of text (WM_SENDTOWND MT_GET_VALUE with Target =
// name) and replaces, in one pass, each "?name" (names in any case) where a receiver answered.
// Unanswered references stay.
// Callers put these texts into SQL, so by default each value becomes an SQL literal for its
// place; pass AsWritten for texts that are no statement, Script for JavaScript.
// With stopAtFirstMissing the filling ends at the first name that nobody answers.
QString SubstituteParamsFromWindow(const QString &text, QObject *window,
                                   ParamLiteral literal = ParamLiteral::Sql,
                                   bool stopAtFirstMissing = false);

// A lookup that asks window for a name's value (WM_SENDTOWND MT_GET_VALUE with Target = name);
// no value where no receiver answered.
ReferenceLookup WindowValueLookup(QObject *window);

// Replaces, in one pass, each "?name" of text whose name (in any case) is a child element of the
// data document's root by that element's text (an SQL literal by default) and returns a Contents
// document of the values used (ITEM, KEY = name, text = the value as given). The references left
// without a value are listed in unfilled. An unreadable document or one without a root gives the
// empty text and leaves text unchanged.
QString SubstituteParamsFromData(QString &text, const QString &dataDocument,
                                 ParamLiteral literal = ParamLiteral::Sql,
                                 QStringList *unfilled = nullptr);

// The values of a data document: the root's child elements by name (in any case; the first of a
// name counts). False when the document cannot be read or has no root.
bool ReadDataDocumentValues(const QString &dataDocument, NamedValues *values);
// The Contents document of the values that the "?name" references of text use (ITEM, KEY = name
// as written, text = the value), in order of first appearance.
QString UsedValuesDocument(const QString &text, const NamedValues &values);

// A copy of text that can be test-run: "?name" and "~name" become "1900-01-01" when their first
// reference follows "'" or "#", else "0"; filter placeholders get the empty condition; user
// built-ins are replaced (as SQL literals).
QString FillParamDefaults(const QString &text);
