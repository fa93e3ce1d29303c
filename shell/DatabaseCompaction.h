#pragma once
// Compaction of the program's "Access" (SQLite) database: the engine rebuilds the file in place
// (VACUUM) under its locks, after the file passed its integrity check, so that other programs that
// hold it open go on with the same, whole file. A damaged file, or one another program is writing
// to, is left as it was; the connection is open again in every case where the file can be opened.
#include "data/SharedConnection.h"

#include <QString>

class CDbConnection;
class LongWork;
class QWidget;

// What became of a compaction.
enum class CompactionOutcome {
    Done,      // compacted, the connection open
    Cancelled, // stopped by its 取消: the file as it was, the connection open
    Failed,    // *error says why
};

// Compacts the connection's file, reporting to and stopped by work when given; *error tells why
// it failed.
CompactionOutcome CompactAccessDatabase(CDbConnection &connection, QString *error, LongWork *work);
// True when the file was compacted and the connection is open; *error tells why not.
bool CompactAccessDatabase(CDbConnection &connection, QString *error);
// The program's compaction: on a worker, behind a busy window owned by owner whose 取消 stops it;
// the worker takes the connection for the whole work.
CompactionOutcome CompactAccessDatabase(QWidget *owner, SharedConnection connection, QString *error);
