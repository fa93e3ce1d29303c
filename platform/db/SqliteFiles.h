#pragma once
// Whole-file work on SQLite databases that must never leave a half-written file behind: copies
// through SQLite's online backup into a file beside the target that is renamed over it only when
// complete, compaction into such a file, and the check that a file is a sound database holding
// the tables the program needs.
#include <QString>
#include <QStringList>

namespace adodb {

// Copies the database at source to target through the online backup (a consistent copy even
// while other connections write). An existing target is replaced only by a complete copy.
bool CopySqliteDatabase(const QString &source, const QString &target, QString *error = nullptr);
// Writes a compacted copy of source to target (VACUUM INTO); target must not exist.
bool VacuumSqliteDatabase(const QString &source, const QString &target, QString *error = nullptr);
// True when path opens as a SQLite database, passes integrity_check and holds every table named.
bool CheckSqliteDatabase(const QString &path, const QStringList &tables, QString *error = nullptr);
// Copies the file source beside target, flushes it to disk and renames it over target.
bool ReplaceFileWithCopy(const QString &source, const QString &target, QString *error = nullptr);
// A name beside path for a file that becomes path by a rename.
QString SiblingTempPath(const QString &path);

} // namespace adodb
