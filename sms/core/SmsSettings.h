#pragma once
// What lumo-sms works with: the program folder (its outbox is Assist/SMS/Data.mdb there), the modem's
// serial port and how to talk to it. Read from system.ini section "Sms" of the program folder;
// the command line overrides each value.
#include <QString>

struct SmsSettings {
    QString home;                      // the program folder
    QString port = QStringLiteral("/dev/ttyUSB0");
    int baudRate = 9600;
    QString charset = QStringLiteral("UCS2"); // "UCS2" or "GBK": how texts go to the modem
    int pollMilliseconds = 5000;       // how often the outbox is looked at
    int replyMilliseconds = 30000;     // how long the modem may take to answer one command

    QString outboxPath() const;
};

// The values of system.ini [Sms] (Port, BaudRate, Charset, PollInterval, ReplyTimeout) of home.
SmsSettings ReadSmsSettings(const QString &home);
