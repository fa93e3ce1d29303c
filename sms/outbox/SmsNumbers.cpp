/*
 * Cuts a list into pieces without judging them; the check of a single number is a separate step.
 */
#include "sms/outbox/SmsNumbers.h"

#include <QRegularExpression>

QStringList SplitSmsNumbers(const QString &numbers)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,\\x{FF0C}]+"));
    return numbers.split(separators, Qt::SkipEmptyParts);
}

bool IsValidSmsNumber(const QString &number)
{
    // "+123" passes with three digits, "+12" does not, as the sign is not counted.
    const QString digits = number.startsWith(u'+') ? number.mid(1) : number;
    if (digits.size() < 3 || digits.size() > 20)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
