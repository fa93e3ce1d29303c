#pragma once
// Settings files with the semantics of the Windows profile functions: sections in brackets,
// "key=value" lines, section and key names compared without regard to case, values trimmed of
// blanks and of one pair of enclosing quotes, a value cut to the caller's buffer, the file and the
// section created on the first write. Files are read as UTF-8 (or UTF-16 with a byte-order mark)
// and written as UTF-8. All access is serialised, so worker threads may call these too.
#include <QString>
#include <QStringList>

// Copies at most bufferSize-1 characters of the value (or of defaultValue when the key is absent).
QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize, const QString &file);
// Leading decimal digits of the value as a number, like the Windows function; defaultValue when
// the key is absent.
int GetPrivateProfileInt(const QString &section, const QString &key, int defaultValue,
                         const QString &file);
// Writes key=value. A null value removes the key; a null key removes the whole section. Line
// breaks inside the value are written as blanks. Returns false when the file cannot be written.
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file);
// Names of the keys of one section, in file order.
QStringList GetPrivateProfileKeys(const QString &section, const QString &file);
