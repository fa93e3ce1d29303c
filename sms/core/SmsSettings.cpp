/*
 * Fills the settings from system.ini, with the defaults of SmsSettings for what is not there; both
 * the ini and the outbox are found from the program folder.
 */
#include "sms/core/SmsSettings.h"

#include "platform/ProfileFile.h"

#include <QDir>

QString SmsSettings::outboxPath() const
{
    return QDir(home).filePath(QStringLiteral("Assist/SMS/Data.mdb"));
}

SmsSettings ReadSmsSettings(const QString &home)
{
    SmsSettings settings;
    settings.home = home;
    const QString ini = QDir(home).filePath(QStringLiteral("system.ini"));
    const QString section = QStringLiteral("Sms");
    auto read = [&](const char *key, const QString &fallback) {
        return GetPrivateProfileString(section, QString::fromLatin1(key), fallback, 256, ini);
    };
    settings.port = read("Port", settings.port);
    // The default makes a round trip through text: 9600 goes in as "9600" and comes back as 9600.
    // Text that is no number becomes 0.
    settings.baudRate = read("BaudRate", QString::number(settings.baudRate)).toInt();
    settings.charset = read("Charset", settings.charset).toUpper();
    settings.pollMilliseconds = read("PollInterval", QString::number(settings.pollMilliseconds)).toInt();
    settings.replyMilliseconds = read("ReplyTimeout", QString::number(settings.replyMilliseconds)).toInt();
    return settings;
}
