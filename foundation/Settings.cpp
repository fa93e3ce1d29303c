/*
 * Moves ini values between the settings file and the program's globals. LoadBaseSettings and
 * ReadReplyWaitSeconds take their text from ReadSetting, which falls back to the program's own
 * file when no file is named. The reply size and the reply wait are capped, and zero, a negative
 * number or a missing entry gives their default.
 */
#include "foundation/Settings.h"

#include "platform/ProfileFile.h"
#include "platform/TextConvert.h"
#include "foundation/Session.h"
#include "foundation/ProcessFacts.h"

namespace {
constexpr int kSettingBufferSize = 100;
// A frame length is a signed 32-bit number.
constexpr int kLargestMaxReplyMB = 2047;
constexpr int kLongestReplyWaitSeconds = 24 * 3600;
}

QString SettingsFilePath()
{
    return ProgramPath(QStringLiteral("\\system.ini"));
}

QString ReadSetting(const QString &section, const QString &key, const QString &file)
{
    return GetPrivateProfileString(section, key, QString(), kSettingBufferSize,
                                   file.isEmpty() ? SettingsFilePath() : file);
}

void WriteSetting(const QString &section, const QString &key, const QString &value,
                  const QString &file)
{
    // A null value is written as the empty text; in the Windows call of this name a null value
    // deletes the key instead.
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
    g_process.SoftPrecision = LeadingInt(ReadSetting(kBaseSet, QStringLiteral("SoftPrecision")));
    // Not one of the classic keys: the largest reply the network client takes, in MiB.
    const int maxReplyMB = LeadingInt(ReadSetting(kBaseSet, QStringLiteral("MaxReplyMB")));
    // The cap comes before the multiplication to keep the byte count within a signed 32-bit int:
    // 2047 MiB is 2,146,435,072 bytes, while 2048 MiB would be one above the largest int.
    g_nMaxReplyLength =
        (maxReplyMB > 0 ? qMin(maxReplyMB, kLargestMaxReplyMB) : kDefaultMaxReplyMB) * 1024 * 1024;
    EnsureScriptControl();
}

int ReadReplyWaitSeconds()
{
    const int seconds = LeadingInt(ReadSetting(kBaseSet, QStringLiteral("ReplyWaitSeconds")));
    return seconds > 0 ? qMin(seconds, kLongestReplyWaitSeconds) : kDefaultReplyWaitSeconds;
}

bool EnsureScriptControl()
{
    return true;
}
