/*
 * Keeps a list of the extra databases a PostgreSQL restore makes and clears up those whose process
 * has gone. A ListedSideDatabase adds one tab-separated line when constructed and takes it out in
 * Unlist; it has no destructor that does so, which is how a process that dies leaves its line
 * behind. RemoveUnfinishedRestores picks the lines of its own server, then drops or renames each
 * database over one connection. Each change reads the whole list, edits it and writes it back.
 */
#include "shell/RestoreSideDatabases.h"

#include "admin/core/ConnStringValue.h"
#include "data/BoundStatement.h"
#include "data/CDbConnection.h"
#include "platform/Prompt.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"
#include "shell/DatabaseBackup.h"
#include "foundation/Session.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

// A line of the list: process, server, database, side database, kind.
constexpr qsizetype kFields = 5;
const QString kRestoreKind = QStringLiteral("restore");
const QString kReplacedKind = QStringLiteral("replaced");

const QString kListName = QStringLiteral("unfinished-restores.txt");

QStringList listedLines()
{
    return ReadBackupList(kListName);
}

void writeLines(const QStringList &lines)
{
    WriteBackupList(kListName, lines);
}

// The server a connection string names, as the list keeps it.
QString serverOf(const QString &connectionString)
{
    // The port belongs to the key, so two servers on one host stay apart, as in db1:5432 and
    // db1:5433.
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    return QStringLiteral("%1:%2").arg(params.host).arg(params.port);
}

bool databaseExists(CDbConnection &master, const QString &database)
{
    adodb::QueryResult result;
    return QueryBound(master, QStringLiteral("select 1 from pg_database where datname=?"), {database}, result)
        && !result.rows.isEmpty();
}

} // namespace

ListedSideDatabase::ListedSideDatabase(const QString &connectionString, const QString &side, bool replaced)
{
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    // Process 4711 restoring shop gives the fields 4711, db1:5432, shop, shop_restore_0000000b and
    // restore, joined by tabs. Unlist finds the line again by its full text.
    m_line = QStringList{QString::number(QCoreApplication::applicationPid()), serverOf(connectionString),
                         params.database, side, replaced ? kReplacedKind : kRestoreKind}
                 .join(u'\t');
    writeLines(listedLines() << m_line);
}

void ListedSideDatabase::Unlist()
{
    // The line is cleared at the end, so a second call does nothing.
    if (m_line.isEmpty())
        return;
    QStringList lines = listedLines();
    lines.removeAll(m_line);
    writeLines(lines);
    m_line.clear();
}

QString SideDatabaseName(const QString &database, const char *purpose)
{
    // The random number is padded with zeros to eight hexadecimal digits: shop, restore and 0x1a2b
    // give shop_restore_00001a2b.
    return QStringLiteral("%1_%2_%3").arg(database, QLatin1String(purpose))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString QuotedDatabaseName(QString name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b". Identifiers cannot be passed as
    // bound values, so the statements below build them into their text.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void EndOtherSessions(CDbConnection &master, const QString &database)
{
    // The connection's own backend is left out, or the statement would end the session it runs on.
    ExecuteBound(master, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                        "where datname=? and pid<>pg_backend_pid()"),
                 {database});
}

bool RenameDatabase(CDbConnection &master, const QString &from, const QString &to)
{
    // A session that connects again between the termination and the rename makes it fail: try
    // a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Repeated on every attempt, because PostgreSQL refuses to rename a database that has
        // other sessions.
        EndOtherSessions(master, from);
        if (master.Execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                               .arg(QuotedDatabaseName(from), QuotedDatabaseName(to))))
            return true;
    }
    return false;
}

bool DropDatabase(CDbConnection &master, const QString &database)
{
    EndOtherSessions(master, database);
    // With IF EXISTS, a database that is already gone does not make the statement fail.
    return master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuotedDatabaseName(database)));
}

QStringList RemoveUnfinishedRestores(const QString &connectionString, bool tellUnreachable)
{
    // The clean-up relies on PostgreSQL's catalogue and session functions, so other engines leave
    // here before the list is read.
    if (adodb::ParseConnectionString(connectionString).engine != adodb::Engine::Postgres)
        return {};
    const QString server = serverOf(connectionString);
    QList<QStringList> left;
    for (const QString &line : listedLines()) {
        const QStringList fields = line.split(u'\t');
        // The field count is tested first, since at() needs a valid index. Lines of other servers
        // or of writers not reported gone are passed over and stay in the list.
        if (fields.size() == kFields && fields.at(1) == server && UnfinishedWriterGone(fields.at(0).toLongLong()))
            left.append(fields);
    }
    if (left.isEmpty())
        return {};
    // The replaced databases first: one whose restored database never took its name gets it
    // back, and the restore database goes after it.
    std::stable_sort(left.begin(), left.end(), [](const QStringList &a, const QStringList &b) {
        return a.at(4) == kReplacedKind && b.at(4) != kReplacedKind;
    });
    CDbConnection master;
    const bool connected = master.Open(SetConnStringValue(connectionString, QStringLiteral("Initial Catalog"),
                                                          QStringLiteral("master")));
    // Read again after the connection attempt; only finished lines are taken out of this copy,
    // which keeps the entries of other servers.
    QStringList stays, lines = listedLines();
    for (const QStringList &fields : std::as_const(left)) {
        const QString &database = fields.at(2), &side = fields.at(3);
        bool done = false;
        if (connected) {
            // If shop is missing while shop_replaced_0000000a and shop_restore_0000000b exist, the
            // first is renamed to shop and the second is then dropped. Had shop existed, both
            // would be dropped.
            if (!databaseExists(master, side))
                done = true;
            else if (fields.at(4) == kRestoreKind || databaseExists(master, database))
                done = DropDatabase(master, side);
            else
                done = RenameDatabase(master, side, database);
        }
        // Joining the fields with the tab they were split at gives back the exact line to remove.
        if (done)
            lines.removeAll(fields.join(u'\t'));
        else
            stays.append(side);
    }
    writeLines(lines);
    if (!stays.isEmpty() && (connected || tellUnreachable))
        platform::prompt().messageBox(
            g_hMainWnd,
            QStringLiteral("未完成的数据库恢复在服务器%1上留下了数据库,无法处理,请删除(或改回原名):\n%2")
                .arg(server, stays.join(u'\n')),
            QStringLiteral("系统提示"), platform::MB_OK);
    return stays;
}
