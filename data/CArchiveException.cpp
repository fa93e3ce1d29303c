/*
 * Turns the cause kept in an archive failure into the sentence shown to the user, putting one
 * fixed phrase where a file name would stand.
 */
#include "data/CArchiveException.h"

QString CArchiveException::ErrorText() const
{
    // Archives in memory have no file name; the texts name "an unnamed file" instead.
    const QString file = QStringLiteral("an unnamed file");
    switch (m_cause) {
    case genericException:
        return QStringLiteral("An unknown error occurred while accessing %1.").arg(file);
    case endOfFile:
        return QStringLiteral("An attempt was made to access %1 past its end.").arg(file);
    case badIndex:
        return QStringLiteral("%1 has a bad format.").arg(file);
    case badClass:
        return QStringLiteral("%1 contained an unexpected object.").arg(file);
    case badSchema:
        return QStringLiteral("%1 contains an incorrect schema.").arg(file);
    case memoryException:
        return QStringLiteral("Out of memory.");
    }
    // Reached only when m_cause holds a value outside the enumerators, since the switch has no
    // default; it gives the genericException text.
    return QStringLiteral("An unknown error occurred while accessing %1.").arg(file);
}
