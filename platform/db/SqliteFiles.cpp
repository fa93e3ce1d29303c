#include "platform/db/SqliteFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace adodb {

namespace {

// How long a change to a live database waits for another connection's lock before it gives up.
constexpr int kLockWaitMs = 5000;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Flushes a written file to the disk, so that the rename that follows never publishes a file
// whose data is still only in memory.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void setFault(SqliteFileFault *fault, SqliteFileFault value)
{
    if (fault)
        *fault = value;
}

// The fault an engine error code stands for.
SqliteFileFault faultOf(int code)
{
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
        return SqliteFileFault::NotDatabase;
    case SQLITE_CORRUPT:
        return SqliteFileFault::Damaged;
    default:
        return SqliteFileFault::Unreadable;
    }
}

struct Database {
    sqlite3 *db = nullptr;
    ~Database() { sqlite3_close_v2(db); }
    bool open(const QString &path, int flags, QString *error)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) == SQLITE_OK)
            return true;
        setError(error, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"));
        return false;
    }
    QString message() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
    int code() const { return sqlite3_extended_errcode(db); }
    // The first column of the statement's first row; empty, with *failed set, when it fails.
    QString text(const char *sql, bool *failed = nullptr) const
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW)
                value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        if (failed)
            *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
        return value;
    }
};

bool isBusy(int code)
{
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

// The path of a file with its folder's links resolved (the file itself too when it exists).
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// Whether both paths name one existing file (a hard link too).
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace

QString SiblingTempPath(const QString &path)
{
    return QStringLiteral("%1.%2-%3.part")
        .arg(path)
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

qint64 SiblingTempWriter(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\.([0-9]+)-[0-9a-f]{8}\\.part(-journal|-wal|-shm)?$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool RenameFile(const QString &from, const QString &to, bool replace, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int done = replace ? ::rename(source.constData(), target.constData())
                       : ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                                     RENAME_NOREPLACE);
    // A file system without that rename: a new link fails just the same on an existing name.
    if (done != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        done = ::link(source.constData(), target.constData());
        if (done == 0)
            ::unlink(source.constData());
    }
    if (done == 0)
        return true;
    setError(error, QStringLiteral("cannot rename %1 to %2: %3")
                        .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

bool WriteSqliteCopy(const QString &source, const QString &part, QString *error)
{
    if (!QFileInfo(source).isFile()) {
        setError(error, QStringLiteral("no database file %1").arg(source));
        return false;
    }
    bool copied = false;
    {
        Database from, to;
        if (!from.open(source, SQLITE_OPEN_READONLY, error)
            || !to.open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) {
            QFile::remove(part);
            return false;
        }
        sqlite3_busy_timeout(from.db, 5000);
        if (sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main")) {
            int rc;
            do {
                rc = sqlite3_backup_step(backup, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(50);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            sqlite3_backup_finish(backup);
            copied = rc == SQLITE_DONE;
        }
        if (!copied)
            setError(error, to.message());
    }
    if (!copied || !syncFile(part)) {
        if (copied)
            setError(error, QStringLiteral("cannot flush %1").arg(part));
        QFile::remove(part);
        return false;
    }
    return true;
}

bool CheckSqliteDatabase(const QString &path, const QStringList &tables, QString *error,
                         SqliteFileFault *fault)
{
    setFault(fault, SqliteFileFault::None);
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("no file %1").arg(path));
        setFault(fault, SqliteFileFault::Missing);
        return false;
    }
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY, error)) {
        setFault(fault, db.db ? faultOf(db.code()) : SqliteFileFault::Unreadable);
        return false;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db.db, "pragma integrity_check", -1, &statement, nullptr) != SQLITE_OK) {
        setError(error, db.message()); // "file is not a database" for anything else
        setFault(fault, faultOf(db.code()));
        return false;
    }
    QString verdict;
    SqliteFileFault verdictFault = SqliteFileFault::Damaged;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    } else {
        verdict = db.message();
        verdictFault = faultOf(db.code());
    }
    sqlite3_finalize(statement);
    if (verdict != QLatin1String("ok")) {
        setError(error, verdict);
        setFault(fault, verdictFault);
        return false;
    }
    if (sqlite3_prepare_v2(db.db, "select 1 from sqlite_master where type='table' and lower(name)=lower(?1)",
                           -1, &statement, nullptr) != SQLITE_OK) {
        setError(error, db.message());
        setFault(fault, faultOf(db.code()));
        return false;
    }
    bool all = true;
    for (const QString &table : tables) {
        const QByteArray name = table.toUtf8();
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_ROW) {
            setError(error, QStringLiteral("no table %1").arg(table));
            setFault(fault, SqliteFileFault::MissingTable);
            all = false;
            break;
        }
    }
    sqlite3_finalize(statement);
    return all;
}

bool SetRollbackJournal(const QString &path, QString *error)
{
    Database db;
    if (!db.open(path, SQLITE_OPEN_READWRITE, error))
        return false;
    bool failed = false;
    const QString mode = db.text("pragma journal_mode=delete", &failed);
    if (failed || mode != QLatin1String("delete")) {
        setError(error, failed ? db.message() : QStringLiteral("the journal mode stays %1").arg(mode));
        return false;
    }
    return true;
}

LiveChange WriteSqliteDatabaseInto(const QString &source, const QString &target, QString *error)
{
    if (!QFileInfo(target).isFile()) {
        setError(error, QStringLiteral("no database file %1").arg(target));
        return LiveChange::Failed;
    }
    Database from, to;
    if (!from.open(source, SQLITE_OPEN_READONLY, error) || !to.open(target, SQLITE_OPEN_READWRITE, error))
        return LiveChange::Failed;
    // The busy handler is asked both for the write lock at the start and for the exclusive lock
    // the commit needs while others read.
    sqlite3_busy_timeout(to.db, kLockWaitMs);
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        setError(error, to.message());
        return LiveChange::Failed;
    }
    // All pages in one step: one transaction of the target's, rolled back by finish when it fails.
    const int step = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE)
        return LiveChange::Done;
    setError(error, QString::fromUtf8(sqlite3_errstr(step)));
    return isBusy(step) ? LiveChange::Busy : LiveChange::Failed;
}

LiveChange CompactSqliteDatabase(const QString &path, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("no database file %1").arg(path));
        return LiveChange::Failed;
    }
    Database db;
    if (!db.open(path, SQLITE_OPEN_READWRITE, error))
        return LiveChange::Failed;
    sqlite3_busy_timeout(db.db, kLockWaitMs);
    bool failed = false;
    const QString verdict = db.text("pragma integrity_check", &failed);
    if (failed || verdict != QLatin1String("ok")) {
        setError(error, failed ? db.message() : verdict);
        return failed && isBusy(db.code()) ? LiveChange::Busy : LiveChange::Failed;
    }
    // The engine rebuilds the file in one write transaction of its own: a VACUUM that fails or is
    // killed leaves it as it was (the journal rolls it back at the next opening).
    if (sqlite3_exec(db.db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(error, db.message());
        return isBusy(db.code()) ? LiveChange::Busy : LiveChange::Failed;
    }
    // In WAL mode the file shrinks when the log is written back; a reader that holds an older
    // snapshot defers that to a later checkpoint.
    if (db.text("pragma journal_mode") == QLatin1String("wal"))
        db.text("pragma wal_checkpoint(TRUNCATE)");
    return LiveChange::Done;
}

bool IsDatabaseOrJournal(const QString &path, const QString &database)
{
    const QString resolved = resolvedPath(path);
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString file = database + QLatin1String(suffix);
        if (resolved == resolvedPath(file) || sameFile(path, file))
            return true;
    }
    return false;
}

} // namespace adodb
