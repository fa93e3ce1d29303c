/*
 * Reads and writes text settings in an INI file, system.ini in the program folder unless another
 * file is named, and loads the start-up values into the session globals.
 */
#include "shell/core/Settings.h"

#include "platform/ProfileFile.h"
#include "platform/TextConvert.h"
#include "shell/core/Session.h"

namespace {
constexpr int kSettingBufferSize = 100;
}

QString SettingsFilePath()
{
    return ProgramPath(QStringLiteral("\\system.ini"));
}

QString ReadSetting(const QString &section, const QString &key, const QString &file)
{
    // The default is an empty text, so a missing key and an empty value look the same to the
    // caller.
    return GetPrivateProfileString(section, key, QString(), kSettingBufferSize,
                                   file.isEmpty() ? SettingsFilePath() : file);
}

void WriteSetting(const QString &section, const QString &key, const QString &value,
                  const QString &file)
{
    // The Windows call of this name deletes the key when the value is null; an empty text keeps
    // the key in the file.
    WritePrivateProfileString(section, key, value.isNull() ? QLatin1String("") : value,
                              file.isEmpty() ? SettingsFilePath() : file);
}

void LoadBaseSettings()
{
    const QString netSign = ReadSetting(kBaseSet, QStringLiteral("NetSign"));
    if (netSign.isEmpty() || netSign == QLatin1String("0"))
        g_nNetSign = 0;
    else if (netSign == QLatin1String("1"))
        g_nNetSign = 1;
    // any other text leaves the setting as it was

    g_strServer = ReadSetting(kBaseSet, QStringLiteral("Server"));
    g_strSecondServer = ReadSetting(kBaseSet, QStringLiteral("SecondServer"));
    g_nPort = LeadingInt(ReadSetting(kBaseSet, QStringLiteral("Port")));
    g_nSoftPrecision = LeadingInt(ReadSetting(kBaseSet, QStringLiteral("SoftPrecision")));
    EnsureScriptControl();
}

bool EnsureScriptControl()
{
    return true;
}
