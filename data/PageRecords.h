#pragma once
// The columns and records of a record-set reply: what its document (root DATA, FIELD with COL
// columns, ROW records) carries, and what a page answered in this process hands over without the
// document.
#include <QList>
#include <QString>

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

struct RecordRow {
    int childCount = 0; // the CNT attribute of a keyed query's rows
    QList<DataReplyCell> cells;

    // The text of the first cell named name; *found tells whether there was one.
    QString cell(const QString &name, bool *found = nullptr) const;
};

// A page's columns and records as the reply document would carry them.
struct PageRecords {
    QList<DataReplyColumn> columns;
    QList<RecordRow> rows;
};
