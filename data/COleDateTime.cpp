/*
 * Holds a QDateTime beside a status, formats it and reads it from text. The constructors and
 * ParseDateTime derive the status from the validity of the QDateTime, and Format yields text only
 * while the status is valid. Parsing tries the database form first, then two patterns of its own.
 */
#include "data/COleDateTime.h"

#include "platform/db/DbValue.h"

#include <QRegularExpression>

QDateTime COleDateTime::ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

COleDateTime::COleDateTime() : m_value(ZeroDate()) {}

COleDateTime::COleDateTime(const QDateTime &value)
    : m_value(value), m_status(value.isValid() ? valid : invalid)
{
}

// Delegates so that an impossible date, such as month 13, ends up with status invalid.
COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
    : COleDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)))
{
}

QString COleDateTime::Format(const QString &format) const
{
    if (m_status != valid)
        return {};
    QString out;
    const QDate d = m_value.date();
    const QTime t = m_value.time();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A lone percent sign at the end has no specifier after it and is copied as it stands.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar f = format.at(++i);
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (f.unicode()) {
        case 'Y': out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')); break;
        case 'y': out += two(d.year() % 100); break;
        case 'm': out += two(d.month()); break;
        case 'd': out += two(d.day()); break;
        case 'H': out += two(t.hour()); break;
        case 'M': out += two(t.minute()); break;
        case 'S': out += two(t.second()); break;
        case '%': out += QLatin1Char('%'); break;
        // An unknown specifier stays in the text with its percent sign: "%Q" gives "%Q".
        default: out += QLatin1Char('%'); out += f; break;
        }
    }
    return out;
}

bool COleDateTime::ParseDateTime(const QString &text)
{
    QDateTime dt = adodb::ParseDbDateTime(text);
    if (!dt.isValid()) {
        static const QRegularExpression re(QStringLiteral(
            "^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
        static const QRegularExpression timeOnly(
            QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
        const auto m = re.match(text);
        const auto t = timeOnly.match(text);
        // Groups that took no part in the match are empty and toInt turns them into 0, so
        // "2024/3/5 10:20" gets 0 seconds and a bare date gets midnight.
        if (m.hasMatch())
            dt = QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                           QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
        else if (t.hasMatch())
            dt = QDateTime(ZeroDate().date(),
                           QTime(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt()));
    }
    if (!dt.isValid()) {
        // The earlier m_value stays; only the status and the result tell of the failure.
        m_status = invalid;
        return false;
    }
    m_value = dt;
    m_status = valid;
    return true;
}
