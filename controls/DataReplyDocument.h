#pragma once
// The parts of a record-set reply document (root DATA, FIELD with COL columns, ROW records) that
// panels and controls read: the columns and the cells of the first ROW.
#include "data/PageRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

struct DataReplyDocument {
    bool hasField = false;
    QList<DataReplyColumn> columns;
    bool hasRow = false;
    QList<DataReplyCell> firstRow;

    // The text of the first cell of the first ROW named name; *found tells whether there was one.
    QString cell(const QString &name, bool *found = nullptr) const;
    // The first row's cell of the first column: the one value of a one-value query. Empty when the
    // document has no FIELD, COL or ROW; *found tells whether there was one.
    QString firstValue(bool *found = nullptr) const;
};

// False when the text is not a well-formed document with a root element.
bool ReadDataReply(const QString &xml, DataReplyDocument *document);

// The list of one column: for each ROW in order, the text of its element named by the first COL
// of the FIELD element (empty for a row without one). False, and no values, when the text is not
// a well-formed document or names no column.
bool ReadFirstColumnValues(const QString &xml, QStringList *values);
