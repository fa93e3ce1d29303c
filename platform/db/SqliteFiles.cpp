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
#include <unistd.h>

namespace adodb {

namespace {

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

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (!RenameFile(from, to, true, error)) {
        QFile::remove(from);
        return false;
    }
    return true;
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
};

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

bool VacuumSqliteDatabase(const QString &source, const QString &target, QString *error)
{
    Database from;
    if (!from.open(source, SQLITE_OPEN_READWRITE, error))
        return false;
    sqlite3_busy_timeout(from.db, 5000);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(from.db, "VACUUM INTO ?1", -1, &statement, nullptr) != SQLITE_OK) {
        setError(error, from.message());
        return false;
    }
    const QByteArray name = target.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done)
        setError(error, from.message());
    sqlite3_finalize(statement);
    if (!done || !syncFile(target)) {
        QFile::remove(target);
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

bool ReplaceFileWithCopy(const QString &source, const QString &target, QString *error)
{
    const QString part = SiblingTempPath(target);
    if (!QFile::copy(source, part)) {
        setError(error, QStringLiteral("cannot copy %1 beside %2").arg(source, target));
        QFile::remove(part);
        return false;
    }
    QFile::setPermissions(part, QFile::permissions(part) | QFile::WriteOwner | QFile::ReadOwner);
    if (!syncFile(part)) {
        setError(error, QStringLiteral("cannot flush %1").arg(part));
        QFile::remove(part);
        return false;
    }
    return renameOver(part, target, error);
}

} // namespace adodb
