#pragma once
// The receiving numbers of text messages, as the one place that reads a number list and knows
// which numbers the modem can take: the data service checks them before a message is queued,
// lumo-sms before it is sent.
#include <QString>
#include <QStringList>

// The numbers of a list: the pieces between lines, blanks and commas ("," or "，"); empty pieces
// are passed over.
QStringList SplitSmsNumbers(const QString &numbers);

// A number the modem may be given: an optional "+", then 3 to 20 digits.
bool IsValidSmsNumber(const QString &number);
