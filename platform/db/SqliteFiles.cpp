#include "platform/db/SqliteFiles.h"

#include "platform/LongWork.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace adodb {

namespace {

// How long a change to a live database waits for another connection's lock before it gives up.
constexpr int kLockWaitMs = 5000;
// How long a reader of a copy waits for a lock in one step before the step is tried again.
constexpr int kReadLockWaitMs = 5000;
// Between two looks at the lock and at a cancel.
constexpr int kLockPollMs = 20;
// The engine instructions between two looks at a cancel in a long statement (a check, a VACUUM).
constexpr int kCancelPollInstructions = 10000;
// Pages of the first step of an online backup; later steps take a hundredth of the file.
constexpr int kFirstStepPages = 256;
constexpr int kStepsPerCopy = 100;
// A copy whose source another connection keeps writing starts over at each change: after so
// many restarts the rest goes in one step, under one read lock.
constexpr int kRestartsBeforeOneStep = 3;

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
    // Runs a statement with one text bound to ?1; false when it fails.
    bool run(const char *sql, const QString &value) const
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = value.toUtf8();
        int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }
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

bool cancelled(const LongWork *work)
{
    return work && work->Cancelled();
}

// A connection's wait for another's lock: up to limitMs, and none once the work is cancelled.
struct LockWait {
    const LongWork *work;
    int limitMs;
};

int waitForLock(void *context, int attempt)
{
    const auto *wait = static_cast<const LockWait *>(context);
    if (cancelled(wait->work) || attempt * kLockPollMs >= wait->limitMs)
        return 0;
    sqlite3_sleep(kLockPollMs);
    return 1;
}

// A cancelled work interrupts the statement running on the connection.
int interruptWhenCancelled(void *work)
{
    return cancelled(static_cast<const LongWork *>(work)) ? 1 : 0;
}

// Sets the lock wait (wait must outlive the connection's work) and the cancel of long statements.
void watchWork(sqlite3 *db, LockWait *wait, LongWork *work)
{
    sqlite3_busy_handler(db, waitForLock, wait);
    if (work)
        sqlite3_progress_handler(db, kCancelPollInstructions, interruptWhenCancelled, work);
}

// Runs an online backup into a copy in steps, reporting the pages done; the last step's result
// (SQLITE_DONE when complete). A step that found the source locked is tried again.
int runCopySteps(sqlite3_backup *backup, LongWork *work)
{
    int pages = kFirstStepPages;
    int restarts = 0;
    int lastRemaining = -1;
    int rc;
    do {
        if (cancelled(work))
            return SQLITE_INTERRUPT;
        rc = sqlite3_backup_step(backup, restarts >= kRestartsBeforeOneStep ? -1 : pages);
        const int total = sqlite3_backup_pagecount(backup);
        const int remaining = sqlite3_backup_remaining(backup);
        if (lastRemaining >= 0 && remaining > lastRemaining)
            ++restarts;
        lastRemaining = remaining;
        pages = std::max(kFirstStepPages, total / kStepsPerCopy);
        if (work)
            work->Progress(total - remaining, total);
        if (isBusy(rc)) {
            if (cancelled(work))
                break;
            sqlite3_sleep(kLockPollMs);
        }
    } while (rc == SQLITE_OK || isBusy(rc));
    return cancelled(work) && rc != SQLITE_DONE ? SQLITE_INTERRUPT : rc;
}

// Not an engine code: the target was written by another connection since the source was made.
constexpr int kChangedMeanwhile = -1;

// Writes a live database through the online backup, in one write transaction of the target's: a
// first step of no page takes the target's lock (unchanged, when given, must then hold), and the
// step that copies the last pages commits. That step is the work's final one: no cancel stops it.
// SQLITE_DONE when written; SQLITE_INTERRUPT when cancelled; else why the write ended.
int runLiveSteps(sqlite3_backup *backup, LongWork *work, const std::function<bool()> &unchanged)
{
    if (cancelled(work))
        return SQLITE_INTERRUPT;
    int rc = sqlite3_backup_step(backup, 0);
    if (rc == SQLITE_OK && unchanged && !unchanged())
        return kChangedMeanwhile;
    const int total = sqlite3_backup_pagecount(backup);
    const int pages = std::max(kFirstStepPages, total / kStepsPerCopy);
    while (rc == SQLITE_OK) {
        if (cancelled(work))
            return SQLITE_INTERRUPT;
        const bool last = sqlite3_backup_remaining(backup) <= pages;
        if (last && work && !work->EnterFinalStep())
            return SQLITE_INTERRUPT;
        rc = sqlite3_backup_step(backup, last ? -1 : pages);
        if (work)
            work->Progress(total - sqlite3_backup_remaining(backup), total);
    }
    return cancelled(work) && rc != SQLITE_DONE ? SQLITE_INTERRUPT : rc;
}

// What tells whether another connection committed to the database at path between two looks: in
// WAL mode the data version its connection db sees; else the file change counter of the header,
// which can be read while another connection holds the database locked.
QByteArray changeMark(const Database &db, const QString &path, bool wal)
{
    if (wal)
        return db.text("pragma data_version").toLatin1();
    constexpr qint64 kChangeCounterOffset = 24;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kChangeCounterOffset))
        return {};
    return file.read(4);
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

bool WriteSqliteCopy(const QString &source, const QString &part, QString *error, LongWork *work)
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
        LockWait wait{work, kReadLockWaitMs};
        watchWork(from.db, &wait, work);
        int rc = SQLITE_ERROR;
        if (sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main")) {
            rc = runCopySteps(backup, work);
            sqlite3_backup_finish(backup);
            copied = rc == SQLITE_DONE;
        }
        if (!copied)
            setError(error, rc == SQLITE_INTERRUPT ? QStringLiteral("cancelled") : to.message());
    }
    if (!copied || !syncFile(part)) {
        if (copied)
            setError(error, QStringLiteral("cannot flush %1").arg(part));
        QFile::remove(part);
        return false;
    }
    return true;
}

// CheckSqliteDatabase but for the cancel, which ends any of its steps.
static bool checkSqliteDatabase(const QString &path, const QStringList &tables, QString *error,
                                SqliteFileFault *fault, LongWork *work)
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
    // A file another program is writing is waited for, as a copy of it would.
    LockWait wait{work, kReadLockWaitMs};
    watchWork(db.db, &wait, work);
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

bool CheckSqliteDatabase(const QString &path, const QStringList &tables, QString *error,
                         SqliteFileFault *fault, LongWork *work)
{
    if (checkSqliteDatabase(path, tables, error, fault, work))
        return true;
    if (cancelled(work)) {
        setError(error, QStringLiteral("cancelled"));
        setFault(fault, SqliteFileFault::Cancelled);
    }
    return false;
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

bool SetPageSizeLike(const QString &path, const QString &like, QString *error, LongWork *work)
{
    QString pageSize;
    {
        Database target;
        if (!target.open(like, SQLITE_OPEN_READONLY, error))
            return false;
        sqlite3_busy_timeout(target.db, kLockWaitMs);
        bool failed = false;
        pageSize = target.text("pragma page_size", &failed);
        if (failed || pageSize.toInt() <= 0) {
            setError(error, failed ? target.message() : QStringLiteral("no page size of %1").arg(like));
            return false;
        }
    }
    Database db;
    if (!db.open(path, SQLITE_OPEN_READWRITE, error))
        return false;
    LockWait wait{work, kLockWaitMs};
    watchWork(db.db, &wait, work);
    bool failed = false;
    if (db.text("pragma page_size", &failed) == pageSize && !failed)
        return true;
    // A new page size takes effect in a rollback-journal database at its next VACUUM.
    const QByteArray change = "pragma page_size=" + pageSize.toLatin1() + "; vacuum";
    if (sqlite3_exec(db.db, change.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(error, cancelled(work) ? QStringLiteral("cancelled") : db.message());
        return false;
    }
    if (db.text("pragma page_size", &failed) != pageSize || failed) {
        setError(error, QStringLiteral("the page size stays %1").arg(db.text("pragma page_size")));
        return false;
    }
    return true;
}

namespace {

// WriteSqliteDatabaseInto, with the condition that the target was not changed meanwhile
// (checked once its lock is taken; *changed set when it was).
LiveChange writeDatabaseInto(const QString &source, const QString &target, QString *error, LongWork *work,
                             const std::function<bool()> &unchanged, bool *changed)
{
    if (!QFileInfo(target).isFile()) {
        setError(error, QStringLiteral("no database file %1").arg(target));
        return LiveChange::Failed;
    }
    Database from, to;
    if (!from.open(source, SQLITE_OPEN_READONLY, error) || !to.open(target, SQLITE_OPEN_READWRITE, error))
        return LiveChange::Failed;
    // The lock wait is asked both for the write lock at the start and for the exclusive lock the
    // commit needs while others read.
    LockWait wait{work, kLockWaitMs};
    watchWork(to.db, &wait, work);
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        setError(error, to.message());
        return LiveChange::Failed;
    }
    // The steps write inside one transaction of the target's, held from the first step to the
    // commit of the last; finish rolls it back when the work fails or is cancelled.
    const int step = runLiveSteps(backup, work, unchanged);
    sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE)
        return LiveChange::Done;
    if (step == SQLITE_INTERRUPT) {
        setError(error, QStringLiteral("cancelled"));
        return LiveChange::Cancelled;
    }
    if (step == kChangedMeanwhile) {
        *changed = true;
        setError(error, QStringLiteral("another connection wrote to %1 meanwhile").arg(target));
        return LiveChange::Busy;
    }
    setError(error, QString::fromUtf8(sqlite3_errstr(step)));
    return isBusy(step) ? LiveChange::Busy : LiveChange::Failed;
}

// How often a compaction makes its copy again when another connection wrote to the database
// before the copy could be written in.
constexpr int kCompactionAttempts = 3;

} // namespace

LiveChange WriteSqliteDatabaseInto(const QString &source, const QString &target, QString *error, LongWork *work)
{
    bool changed = false;
    return writeDatabaseInto(source, target, error, work, {}, &changed);
}

LiveChange CompactSqliteDatabase(const QString &path, QString *error, LongWork *work, const QString &part)
{
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("no database file %1").arg(path));
        return LiveChange::Failed;
    }
    Database db;
    if (!db.open(path, SQLITE_OPEN_READWRITE, error))
        return LiveChange::Failed;
    LockWait wait{work, kLockWaitMs};
    watchWork(db.db, &wait, work);
    const auto endedBy = [&](const QString &reason) {
        if (cancelled(work)) {
            setError(error, QStringLiteral("cancelled"));
            return LiveChange::Cancelled;
        }
        setError(error, reason);
        return isBusy(db.code()) ? LiveChange::Busy : LiveChange::Failed;
    };
    bool failed = false;
    const QString verdict = db.text("pragma integrity_check", &failed);
    if (failed)
        return endedBy(db.message());
    if (verdict != QLatin1String("ok")) {
        setError(error, verdict);
        return LiveChange::Failed;
    }
    const bool wal = db.text("pragma journal_mode") == QLatin1String("wal");
    const QString copy = part.isEmpty() ? SiblingTempPath(path) : part;
    // The engine rebuilds the database into a new file beside it (VACUUM INTO, which a cancel
    // interrupts), which is then written into the database as a restore is, in one transaction
    // that a cancel rolls back up to its last step. A write of another program between the copy
    // and the lock of the write would be lost: the write then gives way, and the copy is made
    // again.
    LiveChange change = LiveChange::Busy;
    for (int attempt = 0; attempt < kCompactionAttempts; ++attempt) {
        if (cancelled(work))
            return endedBy(QString());
        if (work)
            work->Stage(QStringLiteral("正在压缩数据库…"));
        const QByteArray before = changeMark(db, path, wal);
        RemoveSqliteFiles(copy);
        if (!db.run("VACUUM INTO ?1", copy)) {
            const LiveChange ended = endedBy(db.message());
            RemoveSqliteFiles(copy);
            return ended;
        }
        if (cancelled(work)) {
            RemoveSqliteFiles(copy);
            return endedBy(QString());
        }
        if (work)
            work->Stage(QStringLiteral("正在写入数据库…"));
        bool changed = false;
        change = writeDatabaseInto(copy, path, error, work,
                                   [&] { return !before.isEmpty() && changeMark(db, path, wal) == before; },
                                   &changed);
        RemoveSqliteFiles(copy);
        if (!changed)
            break;
    }
    if (change != LiveChange::Done)
        return change;
    // In WAL mode the file shrinks when the log is written back; a reader that holds an older
    // snapshot defers that to a later checkpoint.
    if (wal)
        db.text("pragma wal_checkpoint(TRUNCATE)");
    return LiveChange::Done;
}

bool RemoveSqliteFiles(const QString &path)
{
    bool removed = true;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            removed = false;
    }
    return removed;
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
