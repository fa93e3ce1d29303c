/*
 * Reads the setting anew at each call, so a changed system.ini counts at once, and returns the
 * digest as 32 lowercase hex digits.
 */
#include "data/DefaultPasswordDigest.h"

#include "platform/ProfileFile.h"
#include "platform/TextConvert.h"
#include "shell/core/Session.h"

#include <QCryptographicHash>

QString DefaultPasswordDigest()
{
    const QString password = GetPrivateProfileString(
        QStringLiteral("BaseSet"), QStringLiteral("DefaultPassword"), QStringLiteral("619"), 256,
        ProgramPath(QStringLiteral("\\system.ini")));
    return QString::fromLatin1(
        QCryptographicHash::hash(toGbk(password), QCryptographicHash::Md5).toHex());
}
