#pragma once
// The settings file system.ini in the program folder, section BaseSet.
#include <QString>
#include <QStringList>

inline const QString kBaseSet = QStringLiteral("BaseSet");

// Every key of section BaseSet. An absent key reads as the empty text.
inline const QStringList kBaseSetKeys = {
    QStringLiteral("NetSign"),       QStringLiteral("Server"),
    QStringLiteral("SecondServer"),  QStringLiteral("Port"),
    QStringLiteral("SoftPrecision"), QStringLiteral("AutoBackUp"),
    QStringLiteral("StatusCompanyTip"), QStringLiteral("NetAddress"),
    QStringLiteral("Email"),         QStringLiteral("MainWndCaption"),
    QStringLiteral("CopyRight"),     QStringLiteral("CompanyName"),
    QStringLiteral("Tel"),           QStringLiteral("BallonCaption"),
    QStringLiteral("CaptionX"),      QStringLiteral("CaptionY"),
    QStringLiteral("CompanyNameX"),  QStringLiteral("CompanyNameY"),
    QStringLiteral("SoftVersionX"),  QStringLiteral("SoftVersionY"),
    QStringLiteral("UserLeft"),      QStringLiteral("UserTop"),
    QStringLiteral("PassLeft"),      QStringLiteral("PassTop"),
    QStringLiteral("SubmitLeft"),    QStringLiteral("SubmitTop"),
    QStringLiteral("ExitLeft"),      QStringLiteral("ExitTop"),
    QStringLiteral("SysLeft"),       QStringLiteral("SysTop"),
    QStringLiteral("ShowLink"),
};

// The settings file used when a caller passes an empty file name.
QString SettingsFilePath();

// Reads a value with an empty default into a 100-character buffer: longer values come back cut to
// 99 characters. An empty file means the program's system.ini.
QString ReadSetting(const QString &section, const QString &key, const QString &file = QString());
// Writes a value; an empty file means the program's system.ini. Failures are not reported.
void WriteSetting(const QString &section, const QString &key, const QString &value,
                  const QString &file = QString());

// Fills g_nNetSign, g_strServer, g_strSecondServer, g_nPort, g_process.SoftPrecision and
// g_nMaxReplyLength (MaxReplyMB) from BaseSet, then makes sure scripts can run.
void LoadBaseSettings();
// Default of BaseSet ReplyWaitSeconds.
inline constexpr int kDefaultReplyWaitSeconds = 300;
// BaseSet ReplyWaitSeconds: how long the network client waits for the server's reply to a request
// once it is sent, in seconds (the time the server may work on it): 1 to 86,400; the default when
// absent or not a positive number. Read at start-up and passed to the request path.
int ReadReplyWaitSeconds();
// Scripts run on the embedded JavaScript engine, which is always present.
bool EnsureScriptControl();
