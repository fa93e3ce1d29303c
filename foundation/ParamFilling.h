#pragma once
// Filling "?name" parameters: from a window's controls, from a data document of named values, or
// with neutral test values.
#include "foundation/SafeLiteral.h"

#include <QString>
#include <QStringList>

class QObject;

// A designer's text with values put in, and what kept values out.
struct FilledText {
    QString text;
    QStringList unfilled;    // references of the designer's text that got no value
    QString refusal;         // a reference stands where no value can go; text is then empty
    bool fromValues = false; // at least one value went in
    // The designer's text holds a "?" that no value took the place of (an unfilled reference, or
    // one that marks nothing); what the values hold never counts.
    bool markerLeft = false;
    // For ParamLiteral::Script: the values the text names (EvalFilledJavaScript binds them).
    ScriptBindings bindings;
    bool ok() const { return unfilled.isEmpty() && refusal.isEmpty(); }
};

// Fills the "?name" references of a designer's text from lookup in one pass, each value a literal
// of kind for its place, and with withBuiltIns the user built-ins in the same pass.
FilledText FillDesignerText(const QString &text, const ReferenceLookup &lookup, ParamLiteral kind,
                            bool withBuiltIns = false);

// The values a designer's statement names, for a request that carries them beside the statement
// (the data service puts them in with the engine's rules): each "?name" outside comments is asked
// from lookup once; the result is a Contents document of the answers (ITEM, KEY = the name as
// written, text = the value; the empty text when there is none), and the references without an
// answer are listed in unfilled.
QString StatementValues(const QString &statement, const ReferenceLookup &lookup, QStringList *unfilled);
// The same for statements sent together (a page statement and its count statement): one document
// with the values of the references of all of them.
QString StatementValues(const QStringList &statements, const ReferenceLookup &lookup, QStringList *unfilled);

// The literal kind of the values of a message parameter: SQL literals for the commands that take
// a condition (MT_FUZZY_FILTER, MT_REBUILD_TREE), the value as written for any other.
ParamLiteral MessageParameterLiteral(int messageType);

// The parameter a message-list row sends, filled from lookup (FillDesignerText with
// MessageParameterLiteral). An open-window list and a Word-output document go as the designer
// stored them: their receivers split them first and fill each item, so that no value can split
// them or break the document.
FilledText FillMessageParameter(const QString &stored, int messageType, const ReferenceLookup &lookup);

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
