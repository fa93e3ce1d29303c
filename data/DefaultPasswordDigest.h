#pragma once
// The password digest of the default password (system.ini BaseSet.DefaultPassword, "619" when
// absent): what new users and the reset administrator get in UserList.TheOption. The same setting
// and MD5-of-GBK digest as the administration's DefaultUserPassword and CMd5Digest, which sit in a
// library above this one.
#include <QString>

QString DefaultPasswordDigest();
