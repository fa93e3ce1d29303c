#pragma once
// A statement the engine prepares once and runs many times, each time with other values bound to
// its placeholders (the rows of an import).
#include <QByteArrayView>
#include <QList>
#include <QVariant>

namespace adodb {

class DbStatement {
public:
    virtual ~DbStatement() = default;
    // Runs the statement once with the values; throws DbError when the engine refuses them.
    virtual void run(const QList<QVariant> &params) = 0;

    // The same run with its values placed one by one (placeholders counted from 0), then step():
    // a run of many rows binds them without a QVariant each. Texts and numbers are UTF-8 bytes
    // the caller keeps until step() returns. By default they are gathered for run().
    virtual void bindNull(int index);
    virtual void bindText(int index, QByteArrayView utf8);
    virtual void bindInteger(int index, qint64 value);
    // A decimal number as written ("12", "-1.25", "3e4"): the engine reads it as the column's
    // type reads a number (DecimalText).
    virtual void bindNumber(int index, QByteArrayView number);
    virtual void bindValue(int index, const QVariant &value);
    // Runs the statement with the values placed; throws DbError when the engine refuses them.
    virtual void step();

private:
    QList<QVariant> m_placed;
};

// Rows for some columns of one table sent to the engine as one stream, without waiting for an
// answer per row (PostgreSQL's COPY ... FROM STDIN): each row's values are placed as a statement's
// are, in the order of the columns, and step() adds the row. The engine's refusal of a row may
// come from any later step() and at the latest from finish(), as a DbError; until finish() the
// connection runs nothing else. A stream dropped unfinished is abandoned: none of its rows stay.
class DbRowStream : public DbStatement {
public:
    // Ends the stream; throws DbError when the engine refused one of its rows.
    virtual void finish() = 0;
    // After a DbError: the stream's row (counted from 0 in the order of step()) that the engine
    // named as refused; -1 when its report named none.
    virtual qint64 refusedRow() const { return -1; }
};

} // namespace adodb
