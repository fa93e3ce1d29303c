#pragma once
// Key/value documents of requests: a root of any name whose children carry a column name in the
// attribute KEY and the value as their text.
#include <QList>
#include <QPair>
#include <QString>

class CADORecordset;

// (KEY, text) of the root's children in document order: only ITEM children, or every child
// whatever its name. Empty when the text does not parse.
QList<QPair<QString, QString>> ReadKeyValueItems(const QString &document, bool anyElementName);
// The text of the first pair whose key equals key exactly; empty when there is none.
QString KeyValueText(const QList<QPair<QString, QString>> &items, const QString &key);
// The document of a request: a Contents root with one ITEM per pair (KEY the key, the value as
// its text), in order.
QString KeyValueDocument(const QList<QPair<QString, QString>> &items);
// Writes every pair into the record being edited (SetFieldText: the column's type decides the
// conversion; column names match regardless of case). False when a value could not be written.
bool WriteKeyValueItems(CADORecordset &recordset, const QList<QPair<QString, QString>> &items);
