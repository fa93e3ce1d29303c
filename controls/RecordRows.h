#pragma once
// Every record of a record-set reply document (root DATA, FIELD with COL columns, ROW records):
// the columns, and per ROW its child count (CNT) and its cells in document order.
#include "controls/DataReplyDocument.h"

#include <QList>
#include <QString>

struct RecordRow {
    int childCount = 0; // the CNT attribute of a keyed query's rows
    QList<DataReplyCell> cells;

    // The text of the first cell named name; *found tells whether there was one.
    QString cell(const QString &name, bool *found = nullptr) const;
};

// False when the text is not a well-formed document with a root element.
bool ReadRecordRows(const QString &xml, QList<DataReplyColumn> *columns, QList<RecordRow> *rows);

// The first-level child elements of a document's root as name and text pairs, in order (the
// values document a collection window leaves in its result). False when it does not parse.
bool ReadChildValues(const QString &xml, QList<DataReplyCell> *values);
