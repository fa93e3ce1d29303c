#pragma once
// Compaction of the program's "Access" (SQLite) database: the engine rebuilds the file in place
// (VACUUM) under its locks, after the file passed its integrity check, so that other programs that
// hold it open go on with the same, whole file. A damaged file, or one another program is writing
// to, is left as it was; the connection is open again in every case where the file can be opened.
#include <QString>

class CDbConnection;

// True when the file was compacted and the connection is open; *error tells why not.
bool CompactAccessDatabase(CDbConnection &connection, QString *error);
