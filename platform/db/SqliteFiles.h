#pragma once
// Whole-file work on SQLite databases that must never leave a half-written file behind: copies
// through SQLite's online backup into a file beside the target that is renamed only when
// complete; restore and compaction of a live database by the engine, under its locks, so that
// every other connection to it (in this process or another) goes on with a whole file; and the
// check that a file is a sound database holding the tables the program needs.
#include <QString>
#include <QStringList>

class LongWork;

namespace adodb {

// The functions that take a LongWork report the pages done to it and stop, leaving nothing
// changed, when it is cancelled (their waits for another connection's lock too); without one
// they run to their end.

// Writes a copy of the database at source into the new file part through the online backup (a
// consistent copy even while other connections write) and flushes it to disk; on failure part is
// removed (also when work is cancelled). The caller renames the complete copy into place
// (RenameFile).
bool WriteSqliteCopy(const QString &source, const QString &part, QString *error = nullptr,
                     LongWork *work = nullptr);
// Gives the database at path (a copy nobody else has open) the rollback journal: a copy of a
// database in WAL mode is marked as one, and a database written from it would take that mode.
bool SetRollbackJournal(const QString &path, QString *error = nullptr);
// Gives the database at path (a copy nobody else has open, in the rollback journal) the page size
// of the database at like, rewriting it when they differ: the engine cannot write a database of
// another page size into one in WAL mode.
bool SetPageSizeLike(const QString &path, const QString &like, QString *error = nullptr, LongWork *work = nullptr);
// What became of a change to a live database.
enum class LiveChange {
    Done,
    Busy,   // another connection kept its lock longer than the wait: nothing changed
    Failed, // the engine refused (*error says why): nothing changed
    Cancelled, // the work was cancelled: nothing changed
};
// Writes the database at source over the content of the live database target through the online
// backup, in one write transaction of target's: connections open on target (other programs
// included) see the old content or the new one, never a mix, and keep writing to the same file.
// Target keeps its journal mode. The pages go in steps of one transaction: a cancel rolls it back,
// up to the step that writes the last pages and commits, the work's final step (EnterFinalStep).
LiveChange WriteSqliteDatabaseInto(const QString &source, const QString &target, QString *error = nullptr,
                                   LongWork *work = nullptr);
// Compacts the live database at path after its integrity check passed; a damaged file is left as
// it is (Failed, *error the check's verdict). The engine rebuilds it into the file part beside it
// (VACUUM INTO; by default a SiblingTempPath of path, removed in every case), which is then
// written into the database as by WriteSqliteDatabaseInto: a cancel interrupts the check, the
// rebuild or the write up to its final step, leaving the file as it was. A write of another
// connection between the rebuild and the write is never lost: the rebuild is made again, and
// after a few such writes the compaction gives way (Busy).
LiveChange CompactSqliteDatabase(const QString &path, QString *error = nullptr, LongWork *work = nullptr,
                                 const QString &part = QString());
// Removes the database file at path and the journals SQLite keeps beside it; false when one stays.
bool RemoveSqliteFiles(const QString &path);
// Whether path names the database file database or one of its journals (-journal, -wal, -shm),
// under any name that leads to the same file.
bool IsDatabaseOrJournal(const QString &path, const QString &database);
// Why a file is no sound database of the program.
enum class SqliteFileFault {
    None,
    Missing,      // no such file
    NotDatabase,  // no SQLite database at all
    Damaged,      // a database whose pages are damaged or missing (a cut-off copy)
    MissingTable, // a sound database without a table named
    Unreadable,   // it cannot be read (*error says why)
    Cancelled,    // work was cancelled before the check ended
};
// True when path opens as a SQLite database, passes integrity_check and holds every table named;
// else *fault says why. A lock another connection holds on it is waited for, as a copy waits.
bool CheckSqliteDatabase(const QString &path, const QStringList &tables, QString *error = nullptr,
                         SqliteFileFault *fault = nullptr, LongWork *work = nullptr);
// A name beside path for a file that becomes path by a rename: path, ".", the process id, "-",
// eight hexadecimal digits and ".part".
QString SiblingTempPath(const QString &path);
// The process that writes a file named by SiblingTempPath (or its journal), or 0 for another name.
qint64 SiblingTempWriter(const QString &fileName);
// Renames from to to; with replace false an existing file keeps its name and the rename fails.
bool RenameFile(const QString &from, const QString &to, bool replace, QString *error = nullptr);

} // namespace adodb
