#pragma once
// Every record of a record-set reply document (root DATA, FIELD with COL columns, ROW records):
// the columns, and per ROW its child count (CNT) and its cells in document order.
#include "controls/DataReplyDocument.h"

#include <QList>
#include <QString>

class QXmlStreamWriter;

// False when the text is not a well-formed document with a root element.
bool ReadRecordRows(const QString &xml, QList<DataReplyColumn> *columns, QList<RecordRow> *rows);

// The first-level child elements of a document's root as name and text pairs, in order (the
// values document a collection window leaves in its result), each marked untouched when it
// carries kUntouchedAttribute. False when it does not parse.
bool ReadChildValues(const QString &xml, QList<DataReplyCell> *values);

// The attribute with which a collection window marks a value that its control made itself and
// the user left as the window showed it (a date picker's moment of opening, a check box's
// unchecked state): what the user gave a new record does not include it.
inline const QString kUntouchedAttribute = QStringLiteral("UNTOUCHED");
// One value of a collection window's result, as ReadChildValues reads it back.
void WriteCollectedValue(QXmlStreamWriter &writer, const QString &name, const QString &text,
                         bool untouched);
