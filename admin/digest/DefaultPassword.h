#pragma once
// The default password of new users and of the administrator of a new system database: the
// system.ini setting BaseSet.DefaultPassword, "619" when it is absent.
#include <QString>

inline constexpr const char *kDefaultPassword = "619";

QString DefaultUserPassword();

// The digest of the default password (CMd5Digest): what new users and the reset administrator get
// in UserList.TheOption.
QString DefaultPasswordDigest();
