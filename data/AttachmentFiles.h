#pragma once
// The files behind attached-file fields: the folders Temporary (uploads waiting for their save)
// and UserData (files of saved records), the names files are stored under, and copying.
#include <QDateTime>
#include <QString>

// A stored name or folder name that stays inside its folder: not empty, not "." or "..", and
// without "/", "\" or NUL.
bool IsPlainFileName(const QString &name);

// The extension an upload's stored name takes: everything after the first "." of the display
// name, or the whole display name when it holds no ".".
QString UploadExtension(const QString &displayName);
// The longest extension a stored name takes, in bytes of the file name: with the time stamp before
// it (at most 25 bytes) the name stays inside the 255 bytes a file name may have.
constexpr qsizetype kMaxUploadExtensionBytes = 200;
// Why an upload's extension cannot be stored (it is too long); empty when it can.
QString UploadExtensionRefusal(const QString &extension);
// "%d%d%d%d%d%d%d.%s": year, month, day, hour, minute, second, the tick count, the extension.
QString UploadStoredName(const QDateTime &localTime, quint32 tickCount, const QString &extension);
// How many stored names an upload tries, the tick counting on past names already taken: enough
// to step over every name a burst of uploads in one second could have taken.
constexpr int kUploadNameTries = 1000;
// Milliseconds since the system started, as a 32-bit count.
quint32 TickCount();

// The path of a file in a folder of the program folder ("Temporary", "UserData").
QString ProgramFolderFile(const QString &folder, const QString &name);

// Copies source over target through a temporary file beside the target, so that a failed copy
// leaves an existing target as it was and no partial file behind. The target's folder must exist.
bool CopyFileOver(const QString &source, const QString &target);
