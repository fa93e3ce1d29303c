/*
 * Splits the text with one pattern, takes the order of the parts from the length of the first
 * number (four digits mean the year comes first), and lets QDate and QTime reject impossible
 * values.
 */
#include "platform/AccessDate.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace platform {

QString AccessDateText(const QString &inside)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,4})[-/.](\\d{1,2})[-/.](\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(inside);
    if (!m.hasMatch())
        return {};
    int y, mo, d;
    if (m.captured(1).size() == 4) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
        // Short years split at 30: 29 gives 2029, 30 gives 1930.
        if (m.captured(3).size() <= 2)
            y += y < 30 ? 2000 : 1900;
    }
    const QDate date(y, mo, d);
    if (!date.isValid())
        return {};
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (m.captured(4).isEmpty())
        return text;
    // Without seconds the sixth capture is empty and converts to 0, so 10:20 becomes 10:20:00.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid())
        return {};
    return text + time.toString(QStringLiteral(" HH:mm:ss"));
}

} // namespace platform
