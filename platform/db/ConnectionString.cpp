/*
 * Splits a connection string into name and value pairs, picks from them what one engine needs, and
 * blanks passwords for display. ParseConnectionString walks the pairs of ConnectionStringParts and
 * chooses the engine only after the last one, so the provider may stand anywhere in the string. It
 * shares its test for password names with MaskConnectionString, which works on the raw text
 * instead of the pairs.
 */
#include "platform/db/ConnectionString.h"

namespace adodb {

QList<QPair<QString, QString>> ConnectionStringParts(const QString &connectionString)
{
    QList<QPair<QString, QString>> parts;
    const qsizetype n = connectionString.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = connectionString.indexOf(QLatin1Char('='), i);
        const qsizetype semi = connectionString.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // a part without "=": skipped
            if (semi < 0)
                break;
            // In "abc;Port=5" the semicolon at 3 comes before the "=" at 8, so reading resumes at
            // 4 with "Port".
            i = semi + 1;
            continue;
        }
        const QString name = connectionString.mid(i, eq - i).trimmed();
        // v only looks past spaces for an opening quote; an unquoted value is cut from eq + 1 and
        // trimmed.
        qsizetype v = eq + 1;
        while (v < n && connectionString.at(v) == QLatin1Char(' '))
            ++v;
        QString value;
        if (v < n && (connectionString.at(v) == QLatin1Char('"')
                      || connectionString.at(v) == QLatin1Char('\''))) {
            const QChar quote = connectionString.at(v);
            // Without a closing quote the value runs to the end of the string, and the loop ends
            // after it.
            qsizetype close = connectionString.indexOf(quote, v + 1);
            if (close < 0)
                close = n;
            value = connectionString.mid(v + 1, close - v - 1);
            // Searching from the closing quote keeps semicolons inside the value: "a;b" in quotes
            // stays whole. Text between that quote and the next semicolon is dropped.
            qsizetype next = connectionString.indexOf(QLatin1Char(';'), close);
            i = next < 0 ? n : next + 1;
        } else {
            qsizetype end = connectionString.indexOf(QLatin1Char(';'), eq + 1);
            if (end < 0)
                end = n;
            value = connectionString.mid(eq + 1, end - eq - 1).trimmed();
            i = end + 1;
        }
        // A part such as "=x" has no name and is left out; an empty value is kept.
        if (!name.isEmpty())
            parts.append({name, value});
    }
    return parts;
}

static bool isPasswordKey(const QString &lowerName)
{
    // Compares exactly, so callers must pass the name trimmed and in lower case.
    return lowerName == QLatin1String("password") || lowerName == QLatin1String("pwd");
}

ConnectionParams ParseConnectionString(const QString &connectionString)
{
    ConnectionParams params;
    QString provider;
    QString dataSource;
    // When a name or one of its synonyms occurs twice, the later value wins. A port that is not a
    // number becomes 0, the default port.
    for (const auto &[name, value] : ConnectionStringParts(connectionString)) {
        const QString key = name.toLower();
        if (key == QLatin1String("provider"))
            provider = value.toLower();
        else if (key == QLatin1String("data source") || key == QLatin1String("server")
                 || key == QLatin1String("dbq"))
            dataSource = value;
        else if (key == QLatin1String("initial catalog") || key == QLatin1String("database"))
            params.database = value;
        else if (key == QLatin1String("user id") || key == QLatin1String("uid"))
            params.user = value;
        else if (isPasswordKey(key))
            params.password = value;
        else if (key == QLatin1String("port"))
            params.port = value.toInt();
    }
    // Matching by prefix accepts any version suffix, as in "Microsoft.Jet.OLEDB.4.0". A provider
    // matching neither group leaves the engine at None, with file and host empty.
    if (provider.startsWith(QLatin1String("microsoft.jet.oledb"))
        || provider.startsWith(QLatin1String("microsoft.ace.oledb"))
        || provider.startsWith(QLatin1String("sqlite"))) {
        params.engine = Engine::Sqlite;
        params.file = dataSource;
    } else if (provider.startsWith(QLatin1String("sqloledb"))
               || provider.startsWith(QLatin1String("sqlncli"))
               || provider.startsWith(QLatin1String("postgresql"))) {
        params.engine = Engine::Postgres;
        QString host = dataSource.trimmed();
        // The port is cut off before the instance name, as it follows it: "srv\inst,1433" gives
        // port 1433, then host "srv". This port replaces one from a "Port" part.
        const qsizetype comma = host.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            params.port = host.mid(comma + 1).trimmed().toInt();
            host = host.left(comma).trimmed();
        }
        // A SQL Server instance name ("host\instance") has no counterpart.
        const qsizetype slash = host.indexOf(QLatin1Char('\\'));
        if (slash >= 0)
            host = host.left(slash);
        // Tested after the cuts above, so that ".\inst", already reduced to ".", also means this
        // machine.
        if (host.isEmpty() || host == QLatin1String(".")
            || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
            host = QStringLiteral("127.0.0.1");
        params.host = host;
        if (params.database.isEmpty()
            || params.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
            params.database = QStringLiteral("postgres");
    }
    return params;
}

QString MaskConnectionString(const QString &connectionString)
{
    QString result;
    const QStringList parts = connectionString.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Only the text after "=" is replaced, so the name keeps its spelling: "Port=5;pwd=abc"
        // becomes "Port=5;pwd=******".
        if (eq > 0 && isPasswordKey(part.left(eq).trimmed().toLower()))
            part = part.left(eq + 1) + QStringLiteral("******");
        // Empty parts are joined back too, so a trailing semicolon survives.
        if (i)
            result += QLatin1Char(';');
        result += part;
    }
    return result;
}

} // namespace adodb
