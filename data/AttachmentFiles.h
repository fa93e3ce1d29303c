#pragma once
// The files behind attached-file fields: the folders Temporary (uploads waiting for their save)
// and UserData (files of saved records), the names files are stored under, and copying.
#include <QDateTime>
#include <QString>

// A stored name or folder name that stays inside its folder: not empty, not "." or "..", and
// without "/", "\" or NUL.
bool IsPlainFileName(const QString &name);

// The extension an upload's stored name takes: everything after the first "." of the display
// name's part after its last ":", or that whole part when it holds no "." (a stored name holds
// no ":", so that an attachment value is split at its last one).
QString UploadExtension(const QString &displayName);
// The longest extension a stored name takes, in bytes of the file name: with the stamp before it
// (47 bytes) the name stays inside the 255 bytes a file name may have.
constexpr qsizetype kMaxUploadExtensionBytes = 200;
// Why an upload's extension cannot be stored (it is too long); empty when it can.
QString UploadExtensionRefusal(const QString &extension);
// Why an upload of that display name cannot be stored, in the user's words with the name; empty
// when it can: the part after its last ":" must be there, its extension not empty, without a
// path separator, and not too long (UploadExtensionRefusal).
QString UploadNameRefusal(const QString &displayName);
// A new stored name: the local time as "yyyyMMddHHmmss", 32 hexadecimal digits of a random
// 128-bit number, "." and the extension. No one can guess a name, and no two uploads share one.
QString UploadStoredName(const QDateTime &localTime, const QString &extension);
// Whether a file name is one that UploadStoredName makes.
bool IsUploadStoredName(const QString &name);
// Splits an attachment value "<display name>:<stored name>" at its last ":" (a display name may
// hold ":", a stored name never does); without one the whole value is the display name.
void SplitAttachmentText(const QString &text, QString *displayName, QString *storedName);
// The stored name a text column's value names: the picture and document controls write
// "<display name>:<stored name>" into a text column as into a binary one. Empty for a text
// whose part after its last ":" is no name UploadStoredName makes.
QString StoredNameInText(const QString &text);
// No text shorter than this names a stored file (the stamp, "." and ":" alone take 48).
constexpr int kShortestAttachmentText = 48;

// Whether a folder name names Temporary, in any case.
bool IsTemporaryFolder(const QString &folder);

// The path of a file in a folder of the program folder ("Temporary", "UserData").
QString ProgramFolderFile(const QString &folder, const QString &name);

// Copies source over target through a temporary file beside the target, so that a failed copy
// leaves an existing target as it was and no partial file behind. The target's folder must exist.
bool CopyFileOver(const QString &source, const QString &target);
