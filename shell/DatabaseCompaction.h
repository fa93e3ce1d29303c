#pragma once
// Compaction of the program's "Access" (SQLite) database: after the file passed its integrity
// check the engine rebuilds it into a file beside it and writes that into the database under its
// locks (adodb::CompactSqliteDatabase), so that other programs that hold it open go on with the
// same, whole file. A damaged file, or one another program is writing to, is left as it was. The
// program's connection stays open on the file throughout (its content is the same after), so
// nothing asks the user to log in again.
#include "data/SharedConnection.h"

#include <QString>

class CDbConnection;
class LongWork;
class QWidget;

// What became of a compaction.
enum class CompactionOutcome {
    Done,      // compacted
    DoneCancelTooLate, // compacted: its 取消 came during the last step of the write
    Cancelled, // stopped by its 取消: the file as it was
    Failed,    // *error says why
};

// Compacts the connection's file, reporting to and stopped by work when given; *error tells why
// it failed.
CompactionOutcome CompactAccessDatabase(CDbConnection &connection, QString *error, LongWork *work);
// True when the file was compacted; *error tells why not.
bool CompactAccessDatabase(CDbConnection &connection, QString *error);
// The program's compaction: on a worker, behind a busy window owned by owner whose 取消 stops it;
// the worker takes the connection for the whole work.
CompactionOutcome CompactAccessDatabase(QWidget *owner, SharedConnection connection, QString *error);
