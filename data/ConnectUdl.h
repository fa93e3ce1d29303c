#pragma once
// connect.udl in the program folder: the stored OLE DB connection string.
// Layout: FF FE, then UTF-16LE "[oledb]\r\n; Everything after this line is an OLE DB
// initstring\r\n" and the connection string, with no terminator.
#include <QString>

// Replaces connect.udl atomically (mode 0600: it may hold a password). False, with the reason
// reported (ReportError), when it cannot be written; the old file then stays as it was.
bool WriteConnectUdl(const QString &connectionString);
// The stored connection string; empty for a missing or empty file, a file without FF FE, or a
// read error.
QString ReadConnectUdl();
// The file's path in the program folder.
QString ConnectUdlPath();
