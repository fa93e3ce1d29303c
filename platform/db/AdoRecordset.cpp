/*
 * Holds the rows of a query in memory and lets a caller move through, filter, sort and edit them,
 * writing each edited record back through the connection. m_rows keeps the data, m_view lists row
 * indexes in visible order, and m_pos is a position in m_view that may also stand one before the
 * first or one past the last. An edit lives in m_buffer, with m_changed marking the assigned
 * fields, until update() has written it and copies it into m_rows. Moving writes a pending edit,
 * while close() and addNew() discard it. The base table and key in the column descriptions decide
 * how a record is found again in the database.
 */
#include "platform/db/AdoRecordset.h"

#include "platform/db/AdoFilter.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbValue.h"
#include "platform/db/DeclaredType.h"

namespace adodb {

namespace {

const QString kSource = QStringLiteral("ADODB.Recordset");

[[noreturn]] void raise(quint32 code, const char *text)
{
    throw DbError(HRESULT(code), kSource, QString::fromLatin1(text));
}

// A typed number waiting for the engine reads in its field's form.
QVariant readable(const QVariant &value, int adoType)
{
    if (value.typeId() == qMetaTypeId<DecimalText>())
        return ToFieldValue(value.value<DecimalText>().text, adoType);
    return value;
}

// A value as it would stand in the statement, for reading.
QString readableValue(const QVariant &value)
{
    if (IsDbEmptyOrNull(value))
        return QStringLiteral("NULL");
    if (value.typeId() == qMetaTypeId<DecimalText>())
        return value.value<DecimalText>().text;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    // Binary content is shown by its length only: three bytes read as <3 bytes>.
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    default:
        return value.toString();
    }
}

// The statement with each placeholder ("?" in turn, or "$n") outside quoted names and strings
// replaced by its value.
QString readableStatement(const QString &sql, const QList<QVariant> &params)
{
    // The text is only for reading, kept in m_lastWrite; the engine gets the statement and its
    // values separately.
    QString out;
    bool quoted = false;
    bool literal = false; // inside a string a caller's row condition wrote
    int next = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Each flag is toggled only while the other is off, so an apostrophe within a quoted name
        // opens no string. A doubled quote toggles twice and leaves the state as it was.
        if (c == u'"' && !literal)
            quoted = !quoted;
        if (c == u'\'' && !quoted)
            literal = !literal;
        if (literal) {
            out += c;
            continue;
        }
        if (!quoted && c == u'?') {
            // value() returns an invalid QVariant for an index beyond the list, where at() would
            // assert.
            out += readableValue(params.value(next++));
            continue;
        }
        if (!quoted && c == u'$' && i + 1 < sql.size() && sql.at(i + 1).isDigit()) {
            qsizetype end = i + 1;
            while (end < sql.size() && sql.at(end).isDigit())
                ++end;
            // Numbers start at 1 and the list at 0: "$12" takes the value at index 11. All the
            // digits are read first, so it is not mistaken for "$1" followed by a 2.
            out += readableValue(params.value(sql.mid(i + 1, end - i - 1).toInt() - 1));
            // The loop's own increment then moves on to the character after the last digit.
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

void AdoRecordset::requireOpen() const
{
    if (!m_open)
        raise(0x800A0E78u, "Operation is not allowed when the object is closed.");
}

// Needed before currentRow(), since m_pos may rest at either end, outside the view.
void AdoRecordset::requireCurrent() const
{
    requireOpen();
    if (m_pos < 0 || m_pos >= m_view.size())
        raise(0x800A0BCDu, "Either BOF or EOF is True, or the current record has been deleted. "
                           "Requested operation requires a current record.");
}

// The previous rows are dropped before the connection is checked, so a refused call leaves the
// recordset closed. For a table, one pair of enclosing brackets is removed: "[Orders]" is read
// with select * from Orders.
void AdoRecordset::open(const QString &source, const std::shared_ptr<AdoConnection> &connection,
                        bool isTable)
{
    close();
    if (!connection || !connection->isOpen())
        raise(0x800A0E7Du, "The connection cannot be used to perform this operation. It is "
                           "either closed or invalid in this context.");
    QString sql = source;
    if (isTable) {
        QString table = source.trimmed();
        if (table.startsWith(QLatin1Char('[')) && table.endsWith(QLatin1Char(']')))
            table = table.mid(1, table.size() - 2);
        sql = QStringLiteral("select * from ") + table;
    }
    assign(connection->execute(sql), connection);
}

void AdoRecordset::assign(QueryResult result, const std::shared_ptr<AdoConnection> &connection)
{
    close();
    m_connection = connection;
    // Without a row set the recordset stays closed, but it has already taken the new connection.
    if (!result.hasRows)
        return;
    m_columns = std::move(result.columns);
    m_rows = std::move(result.rows);
    m_open = true;
    rebuildView();
}

void AdoRecordset::close()
{
    // Must come before m_open is cleared, because cancelUpdate() requires an open recordset.
    if (m_open && m_editMode != adEditNone)
        cancelUpdate();
    m_open = false;
    m_columns.clear();
    m_rows.clear();
    m_view.clear();
    m_pos = 0;
    m_filter.clear();
    m_sort.clear();
    // The caller's row condition ends with the rows it was given for and has to be set again after
    // the next opening. The connection and the page size are kept.
    m_rowColumns.clear();
    m_rowValues.clear();
    m_editMode = adEditNone;
}

// Call this after a change to m_filter, m_sort or the whole of m_rows; it also moves to the first
// visible record. The view is emptied before the filter is compiled, so if that throws it stays
// empty until the caller rebuilds it, as setFilter() and setSort() do.
void AdoRecordset::rebuildView()
{
    m_view.clear();
    std::function<bool(const Row &)> keep;
    if (!m_filter.isEmpty())
        keep = AdoFilter::compile(m_filter, m_columns);
    for (int i = 0; i < m_rows.size(); ++i)
        if (!keep || keep(m_rows.at(i)))
            m_view.append(i);
    if (!m_sort.isEmpty())
        AdoFilter::sort(m_view, m_rows, m_sort, m_columns);
    m_pos = 0;
}

// With no visible rows both isEOF() and isBOF() are true, wherever m_pos stands.
bool AdoRecordset::isEOF() const
{
    requireOpen();
    return m_pos >= m_view.size() || m_view.isEmpty();
}

bool AdoRecordset::isBOF() const
{
    requireOpen();
    return m_pos < 0 || m_view.isEmpty();
}

void AdoRecordset::moveFirst()
{
    requireOpen();
    // If the write fails, update() throws before the position changes, so the cursor stays on the
    // record and the edit remains pending. The other moves rely on the same order.
    if (m_editMode != adEditNone)
        update();
    m_pos = 0;
}

void AdoRecordset::moveLast()
{
    requireOpen();
    if (m_editMode != adEditNone)
        update();
    m_pos = m_view.isEmpty() ? 0 : int(m_view.size()) - 1;
}

void AdoRecordset::moveNext()
{
    requireOpen();
    // From the last record the step to the end position is allowed; only a further one is refused.
    // movePrevious() mirrors this with position -1.
    if (m_pos >= m_view.size())
        raise(0x800A0BCDu, "Either BOF or EOF is True, or the current record has been deleted. "
                           "Requested operation requires a current record.");
    if (m_editMode != adEditNone)
        update();
    ++m_pos;
}

void AdoRecordset::movePrevious()
{
    requireOpen();
    if (m_pos < 0)
        raise(0x800A0BCDu, "Either BOF or EOF is True, or the current record has been deleted. "
                           "Requested operation requires a current record.");
    if (m_editMode != adEditNone)
        update();
    --m_pos;
}

// Counts n from the first record: with 5 visible rows, 0 to 4 select a record and 5 gives the end
// position.
void AdoRecordset::moveFromFirst(int n)
{
    requireOpen();
    if (m_editMode != adEditNone)
        update();
    if (n < 0 || n > m_view.size())
        raise(0x800A0BCDu, "Either BOF or EOF is True, or the current record has been deleted. "
                           "Requested operation requires a current record.");
    m_pos = n;
}

// Counts the rows the filter lets through, together with a record that addNew() has started and
// not yet written.
int AdoRecordset::recordCount() const
{
    return m_open ? int(m_view.size()) : -1;
}

void AdoRecordset::setPageSize(int size)
{
    if (size < 1)
        raise(0x800A0BB9u, "Arguments are of the wrong type, are out of acceptable range, or "
                           "are in conflict with one another.");
    m_pageSize = size;
}

int AdoRecordset::pageCount() const
{
    if (!m_open)
        return -1;
    // Rounds up: 21 rows in pages of 10 give 30 / 10 = 3, and no rows give 9 / 10 = 0.
    // setPageSize() refuses sizes below 1, which would break this division.
    return int((m_view.size() + m_pageSize - 1) / m_pageSize);
}

int AdoRecordset::absolutePosition() const
{
    if (!m_open)
        return -1;
    if (m_view.isEmpty())
        return -1;
    // The negative results are ADO's position constants: -1 unknown, -2 before the first record,
    // -3 after the last. Real positions count from 1.
    if (m_pos < 0)
        return -2;
    if (m_pos >= m_view.size())
        return -3;
    return m_pos + 1;
}

int AdoRecordset::fieldCount() const
{
    return int(m_columns.size());
}

// A closed recordset has no columns, so every index is refused there. Other methods call this just
// for the check and ignore the result.
const ColumnDesc &AdoRecordset::field(int index) const
{
    if (index < 0 || index >= m_columns.size())
        raise(0x800A0CC1u, "Item cannot be found in the collection corresponding to the "
                           "requested name or ordinal.");
    return m_columns.at(index);
}

int AdoRecordset::fieldIndex(const QString &name) const
{
    return FindColumn(m_columns, name);
}

// Maps the position in the view to an index in m_rows: with a view of 4, 0, 2 and m_pos 1 the
// result is 0. It checks nothing itself, so the caller must have made sure that there is a current
// record.
int AdoRecordset::currentRow() const
{
    return m_view.at(m_pos);
}

QVariant AdoRecordset::value(int index) const
{
    field(index);
    requireCurrent();
    // During an edit the buffer holds the whole record, so fields not yet assigned read correctly
    // from it as well.
    if (m_editMode != adEditNone)
        return readable(m_buffer.at(index), m_columns.at(index).type);
    return m_rows.at(currentRow()).at(index);
}

// Gives access to a stored value without copying it, and returns null where value() would throw.
// It also returns null during an edit, when the buffer holds the current values. The pointer
// refers into m_rows, so use it before the rows change or the recordset closes.
const QVariant *AdoRecordset::storedValue(int index) const
{
    if (!m_open || index < 0 || index >= m_columns.size() || m_pos < 0 || m_pos >= m_view.size()
        || m_editMode != adEditNone)
        return nullptr;
    return &m_rows.at(currentRow()).at(index);
}

void AdoRecordset::setValue(int index, const QVariant &value)
{
    field(index);
    requireCurrent();
    // The first assignment starts the edit from a copy of the stored row. The row in m_rows stays
    // as it was read, which writeBack() needs to find the record in the database.
    if (m_editMode == adEditNone) {
        m_buffer = m_rows.at(currentRow());
        m_changed = QList<bool>(m_columns.size(), false);
        m_editMode = adEditInProgress;
    }
    m_buffer[index] = AssignedFieldValue(value, m_columns.at(index).type);
    // Marked even if the new value equals the old one, so the field is then part of the statement.
    m_changed[index] = true;
}

void AdoRecordset::appendChunk(int index, const QByteArray &bytes)
{
    field(index);
    requireCurrent();
    // The first chunk of an edit replaces what the field held and later ones extend it: chunks of
    // 3 and 2 bytes leave 5, whatever was stored. The edit mode is tested first because m_changed
    // is empty outside an edit.
    const bool first = m_editMode == adEditNone || !m_changed.at(index);
    QByteArray value;
    if (!first) {
        const QVariant current = m_buffer.at(index);
        if (!IsDbEmptyOrNull(current))
            value = current.toByteArray();
    }
    value += bytes;
    setValue(index, value);
}

int AdoRecordset::actualSize(int index) const
{
    const QVariant v = value(index);
    if (IsDbEmptyOrNull(v))
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::QByteArray:
        return int(v.toByteArray().size());
    case QMetaType::QString:
        // Strings count two bytes for each UTF-16 unit, so "abc" gives 6.
        return int(v.toString().size() * 2);
    default:
        return FixedSizeOf(m_columns.at(index).type);
    }
}

void AdoRecordset::addNew()
{
    requireOpen();
    if (m_editMode != adEditNone)
        cancelUpdate();
    Row row(m_columns.size(), DbNull());
    m_rows.append(row);
    // The new row goes last in both lists whatever the filter and sort say; cancelUpdate() relies
    // on its being the last of m_rows.
    m_view.append(int(m_rows.size()) - 1);
    m_pos = int(m_view.size()) - 1;
    m_buffer = row;
    m_changed = QList<bool>(m_columns.size(), false);
    m_editMode = adEditAdd;
}

void AdoRecordset::cancelUpdate()
{
    requireOpen();
    if (m_editMode == adEditAdd) {
        const int row = int(m_rows.size()) - 1;
        // Only the entry of the added row has to go: it was the last in m_rows, so no other index
        // in the view shifts. The position is then held within the shortened view. Cancelling
        // after three existing records leaves m_pos at 3, the end position.
        m_view.removeAll(row);
        m_rows.removeLast();
        m_pos = qMin(m_pos, int(m_view.size()));
    }
    m_editMode = adEditNone;
    m_buffer.clear();
    m_changed.clear();
}

// Builds the WHERE text that finds the row again, by key if possible and otherwise by its values
// as read. It appends to params and advances placeholder, so values used earlier in the statement
// must be added before the call. When byKey comes back false, the condition alone does not prove
// that a single row matches.
QString AdoRecordset::rowCondition(const QString &table, const Row &original,
                                   QList<QVariant> &params, int &placeholder, bool &byKey) const
{
    DbDriver *driver = m_connection->driver();
    QList<int> keyColumns;
    QStringList tableKey;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).baseTable == table) {
            tableKey = m_columns.at(i).tableKey;
            break;
        }
    for (const QString &key : std::as_const(tableKey)) {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).baseTable == table
                && m_columns.at(i).baseColumn.compare(key, Qt::CaseInsensitive) == 0) {
                keyColumns.append(i);
                break;
            }
    }
    // Every key column must be in the result: with a key of two columns, having one of them could
    // match several rows.
    byKey = !tableKey.isEmpty() && keyColumns.size() == tableKey.size();
    if (!byKey) {
        // No key in the result: every plain column of the row as it was read.
        keyColumns.clear();
        for (int i = 0; i < m_columns.size(); ++i) {
            const ColumnDesc &c = m_columns.at(i);
            // Binary, long text and floating-point columns are left out; a floating-point value in
            // particular may not compare equal to the one the engine holds.
            if (c.baseTable == table && !IsBinaryType(c.type) && c.type != adLongVarWChar
                && !IsRealType(c.type))
                keyColumns.append(i);
        }
        if (keyColumns.isEmpty())
            raise(0x80004005u, "Insufficient key column information for updating or refreshing.");
    }
    QStringList parts;
    for (int i : std::as_const(keyColumns)) {
        const QString name = DbDriver::quoteIdentifier(m_columns.at(i).baseColumn);
        const QVariant &v = original.at(i);
        // In SQL "= NULL" is never true. The IS NULL form uses no placeholder, so none is counted
        // and no value is appended.
        if (IsDbEmptyOrNull(v)) {
            parts.append(name + QStringLiteral(" IS NULL"));
        } else {
            parts.append(name + QStringLiteral(" = ") + driver->placeholder(placeholder++));
            params.append(EngineParam(v, m_columns.at(i).type));
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

QString AdoRecordset::callerCondition(QList<QVariant> &params, int &placeholder) const
{
    QStringList parts;
    // Columns and values are paired by position, and entries beyond the shorter list are ignored.
    for (qsizetype i = 0; i < m_rowColumns.size() && i < m_rowValues.size(); ++i) {
        parts.append(m_rowColumns.at(i) + QStringLiteral(" = ") + m_connection->driver()->placeholder(placeholder++));
        params.append(m_rowValues.at(i));
    }
    return parts.join(QStringLiteral(" AND "));
}

// One statement writes to one table, so a column without a base table, or from a second one, is
// refused. An empty list gives an empty name, and the callers then choose a table themselves.
QString AdoRecordset::baseTableOf(const QList<int> &columns) const
{
    QString table;
    for (const int i : columns) {
        const ColumnDesc &c = m_columns.at(i);
        if (c.baseTable.isEmpty() || (!table.isEmpty() && c.baseTable != table))
            raise(0x80004005u, "Insufficient base table information for updating or refreshing.");
        table = c.baseTable;
    }
    return table;
}

QString AdoRecordset::quotedBaseTable(const QString &table) const
{
    // The schema comes from the first column of this table that names one; without any, the bare
    // table name is used.
    for (const ColumnDesc &c : std::as_const(m_columns))
        if (c.baseTable == table && !c.baseSchema.isEmpty())
            return DbDriver::quoteIdentifier(c.baseSchema) + u'.' + DbDriver::quoteIdentifier(table);
    return DbDriver::quoteIdentifier(table);
}

QString AdoRecordset::insertTable(const QList<int> &columns) const
{
    requireOpen();
    if (!m_connection || !m_connection->isOpen())
        raise(0x800A0E7Du, "The connection cannot be used to perform this operation. It is "
                           "either closed or invalid in this context.");
    QString table = baseTableOf(columns);
    // With no columns given, the first column that has a base table decides where the record goes.
    for (int i = 0; i < m_columns.size() && table.isEmpty(); ++i)
        table = m_columns.at(i).baseTable;
    if (table.isEmpty())
        raise(0x80004005u, "Insufficient base table information for updating or refreshing.");
    return table;
}

std::unique_ptr<DbRowStream> AdoRecordset::streamRows(const QList<int> &columns) const
{
    const QString table = insertTable(columns);
    QStringList names;
    for (const int i : columns)
        names.append(DbDriver::quoteIdentifier(m_columns.at(i).baseColumn));
    return m_connection->driver()->streamRows(quotedBaseTable(table), names);
}

// Placeholders are numbered from 1 in the order of the columns, so the bound values must follow
// that same order. With no columns the record is made up of defaults.
QString AdoRecordset::insertStatement(const QList<int> &columns) const
{
    const QString table = insertTable(columns);
    QString sql = QStringLiteral("INSERT INTO ") + quotedBaseTable(table);
    if (columns.isEmpty())
        return sql + QStringLiteral(" DEFAULT VALUES");
    QStringList names;
    QStringList marks;
    for (const int i : columns) {
        names.append(DbDriver::quoteIdentifier(m_columns.at(i).baseColumn));
        marks.append(m_connection->driver()->placeholder(int(marks.size()) + 1));
    }
    return sql + QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
        + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Sends the pending edit but leaves m_rows and the edit mode to update(). After an insert it also
// refreshes m_buffer with what the engine stored.
void AdoRecordset::writeBack()
{
    m_lastWrite.clear();
    if (!m_connection || !m_connection->isOpen())
        raise(0x800A0E7Du, "The connection cannot be used to perform this operation. It is "
                           "either closed or invalid in this context.");
    DbDriver *driver = m_connection->driver();
    QList<int> changed;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_changed.at(i))
            changed.append(i);
    QString table = baseTableOf(changed);
    // An empty name means that no field was assigned. An edit of an existing record then has
    // nothing to send, while a new record is still inserted with its defaults.
    if (table.isEmpty()) {
        if (m_editMode != adEditAdd)
            return; // nothing changed
        for (const ColumnDesc &c : std::as_const(m_columns))
            if (!c.baseTable.isEmpty()) {
                table = c.baseTable;
                break;
            }
        if (table.isEmpty())
            raise(0x80004005u, "Insufficient base table information for updating or refreshing.");
    }
    const QString quotedTable = quotedBaseTable(table);
    QList<QVariant> params;
    // The numbering runs through the whole statement: with two assigned fields, SET takes 1 and 2
    // and the condition goes on from 3.
    int placeholder = 1;
    QStringList names;
    QStringList marks;
    for (const int i : std::as_const(changed)) {
        names.append(DbDriver::quoteIdentifier(m_columns.at(i).baseColumn));
        marks.append(driver->placeholder(placeholder++));
        params.append(EngineParam(m_buffer.at(i), m_columns.at(i).type));
    }
    // Filled in step with the RETURNING names, so that the value at position k of the returned row
    // belongs to the column at tableColumns[k].
    QList<int> tableColumns;
    QStringList returning;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).baseTable == table) {
            tableColumns.append(i);
            returning.append(DbDriver::quoteIdentifier(m_columns.at(i).baseColumn));
        }

    if (m_editMode == adEditAdd) {
        QString sql = insertStatement(changed);
        // Recorded before the statement is sent, so it is available even if the engine refuses it,
        // and before RETURNING is added.
        m_lastWrite = readableStatement(sql, params);
        sql += QStringLiteral(" RETURNING ") + returning.join(QLatin1Char(','));
        const QueryResult result = m_connection->executeBound(sql, params);
        // No row back: a trigger of the database left the record unstored.
        if (result.rows.isEmpty())
            raise(0x80004005u, "The record was not inserted: the database stored no row.");
        // Identity values and defaults as the engine stored them.
        for (int k = 0; k < tableColumns.size() && k < result.rows.first().size(); ++k)
            m_buffer[tableColumns.at(k)]
                = ToFieldValue(result.rows.first().at(k), m_columns.at(tableColumns.at(k)).type);
        return;
    }

    // The condition uses the values as they were read. Those in the buffer would miss the row if a
    // key field had been changed.
    const Row &original = m_rows.at(currentRow());
    QStringList sets;
    for (int k = 0; k < names.size(); ++k)
        sets.append(names.at(k) + QStringLiteral(" = ") + marks.at(k));
    bool byKey = false;
    // Remembers where the condition starts, so that the caller's condition can replace the one
    // from rowCondition(). With two assigned fields, params shrinks back to 2 values and numbering
    // resumes at 3.
    const int conditionFrom = placeholder;
    QString where = rowCondition(table, original, params, placeholder, byKey);
    // A complete key comes first, then the caller's condition, and the comparison of all plain
    // columns last.
    if (!byKey && !m_rowColumns.isEmpty()) {
        // The caller's condition, which the engine compares in its own form.
        params.resize(names.size());
        placeholder = conditionFrom;
        where = callerCondition(params, placeholder);
    }
    const QString statement = QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ")
        + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + where;
    m_lastWrite = readableStatement(statement, params);
    if (!byKey && m_rowColumns.isEmpty()) {
        // Without a key the row must be the only one that matches.
        int first = 1;
        // The count is a statement of its own, numbered from 1, so the condition is built afresh
        // and the one numbered after the SET values cannot be reused.
        QList<QVariant> countParams;
        bool unused = false;
        const QString countWhere = rowCondition(table, original, countParams, first, unused);
        const QueryResult count = m_connection->executeBound(
            QStringLiteral("SELECT count(*) FROM ") + quotedTable + QStringLiteral(" WHERE ") + countWhere,
            countParams);
        // A count of 0 means the row is gone or changed; 2 or more means that the update would
        // also alter rows that look the same.
        if (count.rows.isEmpty() || count.rows.first().first().toLongLong() != 1)
            raise(0x80040E38u, "Row cannot be located for updating. Some values may have been "
                               "changed since it was last read.");
    }
    const QueryResult result = m_connection->executeBound(statement, params);
    requireOneRow(result.affected);
}

void AdoRecordset::requireOneRow(qint64 affected) const
{
    if (affected == 0)
        raise(0x80040E38u, "Row cannot be located for updating. Some values may have been "
                           "changed since it was last read.");
    // Only a caller's condition can match more: the statement is rolled back with the transaction.
    if (affected > 1)
        raise(0x80004005u, "The row condition matched more than one row.");
}

void AdoRecordset::update()
{
    requireOpen();
    if (m_editMode == adEditNone)
        return;
    // Throws when the write fails, before anything below has run, so the edit stays pending and
    // can be corrected or cancelled.
    writeBack();
    for (int i = 0; i < m_buffer.size(); ++i)
        m_buffer[i] = readable(m_buffer.at(i), m_columns.at(i).type);
    // The view is not rebuilt, so an edited record keeps its place even if it no longer meets the
    // filter or the sort order.
    m_rows[currentRow()] = m_buffer;
    m_editMode = adEditNone;
    m_buffer.clear();
    m_changed.clear();
}

void AdoRecordset::deleteCurrent()
{
    requireCurrent();
    // A record still being added was never sent to the database, so dropping it locally is enough.
    if (m_editMode == adEditAdd) {
        cancelUpdate();
        return;
    }
    if (!m_connection || !m_connection->isOpen())
        raise(0x800A0E7Du, "The connection cannot be used to perform this operation. It is "
                           "either closed or invalid in this context.");
    const Row &original = m_rows.at(currentRow());
    QString table;
    for (const ColumnDesc &c : std::as_const(m_columns))
        if (!c.baseTable.isEmpty()) {
            table = c.baseTable;
            break;
        }
    if (table.isEmpty())
        raise(0x80004005u, "Insufficient base table information for updating or refreshing.");
    QList<QVariant> params;
    int placeholder = 1;
    bool byKey = false;
    QString where = rowCondition(table, original, params, placeholder, byKey);
    // Makes the same choice as writeBack(). Nothing precedes the condition in a DELETE, so values
    // and numbering simply start over, and the count below can share the condition and its values
    // with the DELETE.
    if (!byKey && !m_rowColumns.isEmpty()) {
        params.clear();
        placeholder = 1;
        where = callerCondition(params, placeholder);
    } else if (!byKey) {
        const QueryResult count = m_connection->executeBound(
            QStringLiteral("SELECT count(*) FROM ") + quotedBaseTable(table)
                + QStringLiteral(" WHERE ") + where,
            params);
        if (count.rows.isEmpty() || count.rows.first().first().toLongLong() != 1)
            raise(0x80040E38u, "Row cannot be located for updating. Some values may have been "
                               "changed since it was last read.");
    }
    const QueryResult result = m_connection->executeBound(
        QStringLiteral("DELETE FROM ") + quotedBaseTable(table) + QStringLiteral(" WHERE ") + where,
        params);
    // Throws before the local rows are touched, so a record that was not deleted in the database
    // stays in the cursor.
    requireOneRow(result.affected);
    m_editMode = adEditNone;
    // The deleted record leaves the cursor; the position moves to the record after it.
    const int row = currentRow();
    // m_pos itself does not change, and so names the record that moves up; after deleting the last
    // one it equals the size of the view, the end position.
    m_view.removeAt(m_pos);
    m_rows.removeAt(row);
    // The view stores indexes into m_rows, which shift down past the removed row: after deleting
    // row 2, a view of 4, 0, 3 becomes 3, 0, 2.
    for (int &index : m_view)
        if (index > row)
            --index;
}

void AdoRecordset::setFilter(const QString &filter)
{
    requireOpen();
    const QString text = filter.trimmed();
    // "0" is the text form of ADO's adFilterNone and removes the filter, as an empty text does.
    m_filter = (text == QLatin1String("0")) ? QString() : text;
    try {
        rebuildView();
    } catch (...) {
        // A refused filter is dropped and the view rebuilt without it, so the recordset remains
        // usable when the error reaches the caller. The filter set before is not brought back.
        m_filter.clear();
        rebuildView();
        throw;
    }
}

// Reorders the view under the filter in force and moves to its first record. A refused sort text
// is cleared, which leaves the rows in the order of m_rows, and the error is passed on.
void AdoRecordset::setSort(const QString &sort)
{
    requireOpen();
    m_sort = sort.trimmed();
    try {
        rebuildView();
    } catch (...) {
        m_sort.clear();
        rebuildView();
        throw;
    }
}

} // namespace adodb
