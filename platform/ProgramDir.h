#pragma once
// The program folder: where the running executable lies, or $LUMO_HOME when it is set.
#include <QString>

// The folder without a trailing separator. Usable during static initialisation.
QString GetProgramDir();
// The folder of the running executable, whatever LUMO_HOME says: where the other programs lie.
QString GetExecutableDir();
// A "\Res\x"-style program path in the local form ("/Res/x").
QString NativePath(const QString &windowsPath);
