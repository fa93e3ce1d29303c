/*
 * Wraps one database connection for the outbox and turns its exceptions into a bool plus an
 * optional text. Open comes first; Queued then takes a snapshot of OutBox, and RemoveSent or
 * MoveToFailed settles each message of it, finding the row again by the ID read there.
 */
#include "sms/core/SmsOutboxStore.h"

#include <QDateTime>

namespace {

QString connectionString(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path);
}

// A null column reads as an empty string, so a row without number or text still becomes a message.
QString text(const QVariant &value)
{
    return adodb::IsDbEmptyOrNull(value) ? QString() : value.toString();
}

// The statement with "?" marks turned into the engine's placeholders.
QString bound(const adodb::AdoConnection &connection, const QString &sql)
{
    QString out;
    // Marks are numbered from 1 in order of appearance, so the values must be listed in that
    // order. A "?" inside a quoted literal would be replaced too; keep it out of the statements
    // passed here.
    int index = 0;
    for (const QChar c : sql)
        out += c == u'?' ? connection.driver()->placeholder(++index) : QString(c);
    return out;
}

} // namespace

bool SmsOutboxStore::Open(const QString &path, QString *error)
{
    try {
        // An open connection is kept as it is, even when another path is given.
        if (!m_connection->isOpen())
            m_connection->open(connectionString(path));
        return true;
    } catch (const adodb::DbError &e) {
        if (error)
            *error = e.description();
        return false;
    }
}

bool SmsOutboxStore::Queued(QList<QueuedSms> *messages, QString *error)
{
    messages->clear();
    try {
        const adodb::QueryResult result = m_connection->executeBound(
            QStringLiteral("select ID,Mbno,Msg from OutBox order by ID"), {});
        for (const adodb::Row &row : result.rows)
            messages->append({row.at(0).toLongLong(), text(row.at(1)), text(row.at(2))});
        return true;
    } catch (const adodb::DbError &e) {
        if (error)
            *error = e.description();
        return false;
    }
}

bool SmsOutboxStore::RemoveSent(const QueuedSms &message, QString *error)
{
    try {
        m_connection->executeBound(bound(*m_connection, QStringLiteral("delete from OutBox where ID=?")),
                                   {message.id});
        return true;
    } catch (const adodb::DbError &e) {
        if (error)
            *error = e.description();
        return false;
    }
}

bool SmsOutboxStore::MoveToFailed(const QueuedSms &message, const QString &reason, QString *error)
{
    try {
        // Outside the inner try: when no transaction could be begun, there is nothing to roll
        // back.
        m_connection->beginTrans();
        try {
            m_connection->executeBound(
                bound(*m_connection, QStringLiteral("insert into badoutbox(mbno,Msg,SendTime,bad_why) "
                                                    "values(?,?,?,?)")),
                {message.number, message.text,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), reason});
            m_connection->executeBound(
                bound(*m_connection, QStringLiteral("delete from OutBox where ID=?")), {message.id});
            m_connection->commitTrans();
        } catch (const adodb::DbError &) {
            // If the delete fails after the insert, this takes the badoutbox row back, so the
            // message is in OutBox only; the rethrow lets the outer handler report the text.
            m_connection->rollbackTrans();
            throw;
        }
        return true;
    } catch (const adodb::DbError &e) {
        if (error)
            *error = e.description();
        return false;
    }
}
