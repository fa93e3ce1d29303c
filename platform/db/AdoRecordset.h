#pragma once
// The ADO Recordset of the stand-in, with a client-side cursor: the whole result is kept in
// memory; edits are written back to the base table by its key, new identity values are read back.
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/DbDriver.h"

#include <functional>
#include <memory>

namespace adodb {

class AdoRecordset {
public:
    AdoRecordset() = default;

    // Opens a query, or every row of a table when isTable is set. Throws DbError.
    void open(const QString &source, const std::shared_ptr<AdoConnection> &connection,
              bool isTable = false);
    // Takes the result of a command: open when the command returned rows, closed otherwise.
    void assign(QueryResult result, const std::shared_ptr<AdoConnection> &connection);
    void close();
    int state() const { return m_open ? adStateOpen : adStateClosed; }
    bool isOpen() const { return m_open; }

    bool isEOF() const;
    bool isBOF() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // ADO Move from adBookmarkFirst: n records after the first.
    void moveFromFirst(int n);
    int recordCount() const;
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size);
    int pageCount() const;
    // 1-based position of the current record; -1 (unknown), -2 (BOF) or -3 (EOF).
    int absolutePosition() const;

    int fieldCount() const;
    const ColumnDesc &field(int index) const;
    // Index by name, without regard to case; -1 when missing.
    int fieldIndex(const QString &name) const;
    QVariant value(int index) const;
    // The current record's value as it is kept, without a copy; null while the record is being
    // edited, when there is no current record or no such field (value() tells why).
    const QVariant *storedValue(int index) const;
    // Sets a field of the current record, starting an edit when none is pending.
    void setValue(int index, const QVariant &value);
    // ADO AppendChunk: the first chunk of an edit replaces the value, later chunks are added.
    void appendChunk(int index, const QByteArray &bytes);
    // Bytes of the value as the engine holds it (text as UTF-16).
    int actualSize(int index) const;

    void addNew();
    void update();
    void cancelUpdate();
    void deleteCurrent();
    int editMode() const { return m_editMode; }

    // How the current record of a table without a primary key is found when it is written back
    // or deleted: columns (quoted identifiers) equal to bound values that select exactly that row
    // (given by the caller, which has checked and locked it), in place of the values as read; the
    // engine compares each value in the column's own form. None: by the values.
    void setRowCondition(const QStringList &columns, const QList<QVariant> &values)
    {
        m_rowColumns = columns;
        m_rowValues = values;
    }

    // The INSERT of a new record that gives the columns (field indexes) values, with the
    // engine's placeholders in their order, as update() writes it; " DEFAULT VALUES" for none.
    // Throws DbError when the columns come from no one base table.
    QString insertStatement(const QList<int> &columns) const;
    // The same new records streamed to the engine's bulk load (DbDriver::streamRows): null where
    // the engine or the table takes none. Throws DbError as insertStatement does, and when the
    // engine refuses to begin.
    std::unique_ptr<DbRowStream> streamRows(const QList<int> &columns) const;

    // The last INSERT or UPDATE that update() ran, with its values written in for reading (a
    // text to show when it fails, never run); empty before the first.
    const QString &lastWriteStatement() const { return m_lastWrite; }

    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }
    void setSort(const QString &sort);
    QString sort() const { return m_sort; }

private:
    void requireOpen() const;
    void requireCurrent() const;
    void rebuildView();
    int currentRow() const; // index into m_rows
    // WHERE text and its values for the row as read (by key, else by every plain column).
    QString rowCondition(const QString &table, const Row &original, QList<QVariant> &params,
                         int &placeholder, bool &byKey) const;
    // The one base table of the columns; empty for none. Throws DbError for several.
    QString baseTableOf(const QList<int> &columns) const;
    // The base table as statements name it: quoted, with its schema where the columns give one
    // (a table of another schema is never looked up again on the search path).
    QString quotedBaseTable(const QString &table) const;
    // The table that new records giving the columns go into.
    QString insertTable(const QList<int> &columns) const;
    void writeBack();
    // The rows an UPDATE or DELETE changed must be exactly the located one.
    void requireOneRow(qint64 affected) const;

    std::shared_ptr<AdoConnection> m_connection;
    bool m_open = false;
    QList<ColumnDesc> m_columns;
    QList<Row> m_rows;
    QList<int> m_view; // rows shown through the filter, in sort order
    int m_pos = 0;     // index into m_view; m_view.size() at EOF, -1 at BOF
    int m_pageSize = 10;
    QString m_filter;
    QString m_sort;
    // The caller's row condition (setRowCondition).
    QStringList m_rowColumns;
    QList<QVariant> m_rowValues;
    // The caller's row condition with placeholders from placeholder; its values appended to params.
    QString callerCondition(QList<QVariant> &params, int &placeholder) const;

    int m_editMode = adEditNone;
    Row m_buffer;
    QList<bool> m_changed;
    QString m_lastWrite;
};

} // namespace adodb
