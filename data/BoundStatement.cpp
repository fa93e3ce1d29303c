/*
 * Runs SQL of the system's own code with bound values. ExecuteBound and QueryBound share run,
 * which numbers the "?" marks through the engine's driver, executes the statement and turns a
 * DbError into a false return, with the error reported to the CDbConnection.
 */
#include "data/BoundStatement.h"

#include "data/CDbConnection.h"
#include "platform/db/AdoConnection.h"

namespace {

QString withPlaceholders(const adodb::DbDriver &driver, const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int index = 0;
    for (const QChar c : sql) {
        if (c == u'?')
            out += driver.placeholder(++index);
        else
            out += c;
    }
    return out;
}

bool run(CDbConnection &db, const QString &sql, const QList<QVariant> &values,
         adodb::QueryResult *result)
{
    const auto connection = db.GetConnection();
    if (!db.IsOpen() || !connection || !connection->driver())
        return false;
    try {
        // The result is handed over only after success, so a failed query leaves the caller's
        // result as it was.
        adodb::QueryResult out =
            connection->executeBound(withPlaceholders(*connection->driver(), sql), values);
        if (result)
            *result = std::move(out);
        return true;
    } catch (const adodb::DbError &error) {
        db.ReportComError(error);
        return false;
    }
}

} // namespace

bool ExecuteBound(CDbConnection &db, const QString &sql, const QList<QVariant> &values)
{
    return run(db, sql, values, nullptr);
}

bool QueryBound(CDbConnection &db, const QString &sql, const QList<QVariant> &values,
                adodb::QueryResult &result)
{
    return run(db, sql, values, &result);
}

bool IsDecimalInteger(const QString &text)
{
    // An empty text and a lone "-" are refused just below. The digit test then excludes the blanks
    // and the "+" that toInt would accept, and toInt settles the range: "2147483648" fails.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    bool ok = false;
    text.toInt(&ok);
    return ok;
}
