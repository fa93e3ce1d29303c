#pragma once
// The outbox database of the text-message modem service (a SQLite file): the one place that knows
// its tables, so that lumo-sms, the server and the data service create the same file.
#include <QString>

// Creates the file (and its folder) with the tables OutBox and badoutbox when it is missing; true
// when it exists afterwards. Of two creators at the same moment one makes the file and the other
// leaves it alone. False with the database's text in *error when it cannot be made.
bool CreateSmsOutboxIfMissing(const QString &path, QString *error);

// The reason badoutbox gives a message that went to the modem without an answer: it may have
// been sent, so it is listed, and a resend of the failed messages leaves it alone.
QString SmsOutcomeUnknownReason();
