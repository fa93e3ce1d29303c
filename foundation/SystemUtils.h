#pragma once
// Folder tests and creation, file counting, the process test and host look-up.
#include <QString>

// TRUE when the folder exists already or was created (one level only; the parent must exist).
bool EnsureDirectory(const QString &path);
// TRUE when the path names a folder.
bool IsDirectory(const QString &path);
// Whether a process with this executable name runs (upper-case comparison of the names). TRUE
// when the process list cannot be read, so that callers do not start a second instance.
bool IsProcessRunning(const QString &name);
// The dotted IPv4 address of a host name; empty when the look-up fails.
QString ResolveHostAddress(const QString &host);
// Files (not folders) in the folder whose extension equals extension without regard to case;
// every file when extension is empty.
int CountFiles(const QString &folder, const QString &extension);
// The full path of the first such file (in the folder's name order), else empty.
QString FindFileWithExt(const QString &folder, const QString &extension);
