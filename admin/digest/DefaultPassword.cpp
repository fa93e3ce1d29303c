/*
 * Reads the default password from the settings and turns it into the digest that is stored for a
 * user.
 */
#include "admin/digest/DefaultPassword.h"

#include "admin/digest/CMd5Digest.h"
#include "platform/ProfileFile.h"
#include "foundation/Session.h"

QString DefaultUserPassword()
{
    return GetPrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("DefaultPassword"),
                                   QString::fromLatin1(kDefaultPassword), 256,
                                   ProgramPath(QStringLiteral("\\system.ini")));
}

// An empty result from HexDigest is passed on unchanged.
QString DefaultPasswordDigest()
{
    return CMd5Digest().HexDigest(DefaultUserPassword());
}
