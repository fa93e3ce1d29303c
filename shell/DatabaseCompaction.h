#pragma once
// Compaction of the program's "Access" (SQLite) database: the connection closes, a compacted
// copy is written beside the file and renamed over it, and the connection opens again. A failure
// before the rename leaves the file as it was, and the connection is open again in every case
// where the file can be opened.
#include <QString>

class CDbConnection;

// True when the file was compacted and the connection is open; *error tells why not.
bool CompactAccessDatabase(CDbConnection &connection, QString *error);
