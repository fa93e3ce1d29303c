#pragma once
// Whole-file work on SQLite databases that must never leave a half-written file behind: copies
// through SQLite's online backup into a file beside the target that is renamed only when
// complete, compaction into such a file, and the check that a file is a sound database holding
// the tables the program needs.
#include <QString>
#include <QStringList>

namespace adodb {

// Writes a copy of the database at source into the new file part through the online backup (a
// consistent copy even while other connections write) and flushes it to disk; on failure part is
// removed. The caller renames the complete copy into place (RenameFile).
bool WriteSqliteCopy(const QString &source, const QString &part, QString *error = nullptr);
// Writes a compacted copy of source to target (VACUUM INTO); target must not exist.
bool VacuumSqliteDatabase(const QString &source, const QString &target, QString *error = nullptr);
// Why a file is no sound database of the program.
enum class SqliteFileFault {
    None,
    Missing,      // no such file
    NotDatabase,  // no SQLite database at all
    Damaged,      // a database whose pages are damaged or missing (a cut-off copy)
    MissingTable, // a sound database without a table named
    Unreadable,   // it cannot be read (*error says why)
};
// True when path opens as a SQLite database, passes integrity_check and holds every table named;
// else *fault says why.
bool CheckSqliteDatabase(const QString &path, const QStringList &tables, QString *error = nullptr,
                         SqliteFileFault *fault = nullptr);
// Copies the file source beside target, flushes it to disk and renames it over target.
bool ReplaceFileWithCopy(const QString &source, const QString &target, QString *error = nullptr);
// A name beside path for a file that becomes path by a rename: path, ".", the process id, "-",
// eight hexadecimal digits and ".part".
QString SiblingTempPath(const QString &path);
// The process that writes a file named by SiblingTempPath (or its journal), or 0 for another name.
qint64 SiblingTempWriter(const QString &fileName);
// Renames from to to; with replace false an existing file keeps its name and the rename fails.
bool RenameFile(const QString &from, const QString &to, bool replace, QString *error = nullptr);

} // namespace adodb
