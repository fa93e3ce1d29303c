#pragma once
// The parts of a record-set reply document (root DATA, FIELD with COL columns, ROW records) that
// panels and controls read: the columns and the cells of the first ROW.
#include <QList>
#include <QString>
#include <QStringList>

struct DataReplyColumn {
    QString name; // COL text
    int type = 0; // TYPE: ADO type number
    int attr = 0; // ATTR: ADO attributes
    bool hasType = false; // whether the COL carries TYPE
    bool hasAttr = false; // and ATTR
};

struct DataReplyCell {
    QString name; // element name
    QString text;
    // A collection window's value that its control made itself and the user left as shown
    // (ReadChildValues).
    bool untouched = false;
};

// The first cell named name, or null. A field looked up among values named by controls compares
// without regard to case (Qt::CaseInsensitive).
const DataReplyCell *FindCell(const QList<DataReplyCell> &cells, const QString &name,
                              Qt::CaseSensitivity names = Qt::CaseSensitive);
// The text of the first cell named name; *found tells whether there was one.
QString CellText(const QList<DataReplyCell> &cells, const QString &name, bool *found = nullptr,
                 Qt::CaseSensitivity names = Qt::CaseSensitive);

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
