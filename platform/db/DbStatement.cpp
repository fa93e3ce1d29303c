/*
 * Default binding for an engine that supplies only run(): the typed bind calls all go through
 * bindValue(), which gathers values by placeholder until step() passes them on.
 */
#include "platform/db/DbStatement.h"

#include "platform/db/DbValue.h"

namespace adodb {

void DbStatement::bindNull(int index)
{
    bindValue(index, DbNull());
}

void DbStatement::bindText(int index, QByteArrayView utf8)
{
    bindValue(index, QString::fromUtf8(utf8));
}

void DbStatement::bindInteger(int index, qint64 value)
{
    bindValue(index, qlonglong(value));
}

void DbStatement::bindNumber(int index, QByteArrayView number)
{
    bindValue(index, QVariant::fromValue(DecimalText{QString::fromUtf8(number)}));
}

void DbStatement::bindValue(int index, const QVariant &value)
{
    if (m_placed.size() <= index)
        m_placed.resize(index + 1);
    m_placed[index] = value;
}

void DbStatement::step()
{
    // Emptied before run(), so a row that throws leaves no values for the next.
    const QList<QVariant> values = std::exchange(m_placed, {});
    run(values);
}

} // namespace adodb
