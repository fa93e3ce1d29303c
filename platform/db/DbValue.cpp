#include "platform/db/DbValue.h"

#include "platform/db/AdoTypes.h"
#include "platform/db/DbDriver.h"
#include "platform/NumberReading.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace adodb {

namespace {

// Significant decimal digits of a plain decimal number; 0 for any other text.
constexpr int kDoubleDigits = 15;
int significantDigits(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch())
        return 0;
    QString digits = m.captured(1) + m.captured(2);
    const qsizetype fractionLength = m.capturedLength(2);
    qsizetype end = digits.size();
    // Trailing zeros of the fraction are not significant.
    while (end > digits.size() - fractionLength && end > 0 && digits.at(end - 1) == u'0')
        --end;
    qsizetype start = 0;
    while (start < end && digits.at(start) == u'0')
        ++start;
    return int(end - start);
}

// Whether a double converts to a 64-bit whole number without leaving its range.
bool inWholeRange(double d)
{
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

// Whether a double holds the whole number exactly (every one up to 2^53 in size).
bool exactInDouble(qlonglong n)
{
    constexpr qlonglong kExact = qlonglong(1) << 53;
    return n >= -kExact && n <= kExact;
}

// The digits of text from at, count of them, as a number; false when one is no digit.
bool readDigits(QStringView text, qsizetype at, qsizetype count, int *value)
{
    int v = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *value = v;
    return true;
}

// "HH:mm:ss" with an optional fraction (milliseconds kept, finer digits cut); false otherwise.
bool readTimeFields(QStringView text, QTime *time)
{
    const qsizetype n = text.size();
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n < 8 || !readDigits(text, 0, 2, &h) || text.at(2) != u':' || !readDigits(text, 3, 2, &mi)
        || text.at(5) != u':' || !readDigits(text, 6, 2, &sec))
        return false;
    if (n > 8) {
        if (text.at(8) != u'.' || n == 9)
            return false;
        int scale = 100;
        for (qsizetype i = 9; i < n; ++i, scale /= 10) {
            if (!text.at(i).isDigit())
                return false;
            ms += scale * (text.at(i).unicode() - u'0');
        }
    }
    *time = QTime(h, mi, sec, ms);
    return time->isValid();
}

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" (or with "T") and "yyyy-MM-dd HH:mm:ss.fff...", the forms
// both engines give back, and a time of day alone (on 1899-12-30), read into a date and a time
// without the general parser and without the time zone.
bool readDateFields(const QString &text, QDate *date, QTime *time)
{
    const qsizetype n = text.size();
    *time = QTime(0, 0);
    if (n >= 8 && text.at(2) == u':') {
        *date = QDate(1899, 12, 30);
        return readTimeFields(text, time);
    }
    if (n != 10 && n < 19)
        return false;
    int y, mo, d;
    if (!readDigits(text, 0, 4, &y) || text.at(4) != u'-' || !readDigits(text, 5, 2, &mo) || text.at(7) != u'-'
        || !readDigits(text, 8, 2, &d))
        return false;
    if (n >= 19 && ((text.at(10) != u' ' && text.at(10) != u'T') || !readTimeFields(QStringView(text).mid(11), time)))
        return false;
    *date = QDate(y, mo, d);
    return date->isValid();
}

bool parseIsoFast(const QString &text, QDateTime *result)
{
    QDate date;
    QTime time;
    if (!readDateFields(text, &date, &time))
        return false;
    *result = QDateTime(date, time);
    return true;
}

} // namespace

bool NumberTextInRange(QByteArrayView ascii)
{
    return platform::NumberTextInRange(ascii);
}

DecimalText NumberForColumn(const QString &input, int adoType)
{
    const platform::NumberReading number = platform::ReadTypedNumber(input);
    if (number.verdict == platform::NumberReading::NotANumber)
        throw DbError(kDbProviderError, QStringLiteral("ADODB.Recordset"),
                      QStringLiteral("'%1' is not a number.").arg(input.trimmed()));
    if (number.verdict == platform::NumberReading::OutOfRange)
        throw DbError(kDbProviderError, QStringLiteral("ADODB.Recordset"),
                      QStringLiteral("%1 is out of range: a number column holds values from about "
                                     "-1.8e308 to 1.8e308, and none nearer 0 than 2.2e-308 but 0.")
                          .arg(input.trimmed()));
    // A fraction in a whole-number column: SQLite keeps it, PostgreSQL refuses it with its reason.
    if (!IsIntegerType(adoType) || number.whole.isEmpty())
        return {number.ascii};
    bool ok = false;
    const qlonglong value = number.whole.toLongLong(&ok);
    if (!ok)
        throw DbError(kDbProviderError, QStringLiteral("ADODB.Recordset"),
                      QStringLiteral("%1 is out of range: a whole number column holds "
                                     "-9223372036854775808 to 9223372036854775807.")
                          .arg(number.ascii));
    return {QString::number(value)};
}

QString EngineText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return IsDbEmptyOrNull(value) ? QString() : value.toString();
    }
}

std::optional<qlonglong> WholePastDouble(const QString &text)
{
    const QString number = text.trimmed();
    const qsizetype point = number.indexOf(u'.');
    if (point >= 0)
        for (qsizetype i = point + 1; i < number.size(); ++i)
            if (number.at(i) != u'0')
                return std::nullopt;
    bool ok = false;
    const qlonglong whole = (point < 0 ? number : number.left(point)).toLongLong(&ok);
    if (!ok || exactInDouble(whole))
        return std::nullopt;
    return whole;
}

QDateTime ParseDbDateTime(const QString &input)
{
    QDateTime fast;
    if (parseIsoFast(input, &fast))
        return fast;
    QString text = input.trimmed();
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    // Drop a zone suffix (PostgreSQL timestamptz: "+08", "-05:30").
    if (text.size() > 19 && text.at(10) == QLatin1Char(' ')) {
        static const QRegularExpression zoneSuffix(QStringLiteral("[+-]\\d\\d(:?\\d\\d)?$"));
        const qsizetype zone = text.indexOf(zoneSuffix, 19);
        if (zone > 0)
            text.truncate(zone);
    }
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/M/d H:mm:ss",
                                          "yyyy/M/d"};
    qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot > 0 && text.size() - dot - 1 > 3)
        text.truncate(dot + 4); // microseconds to milliseconds
    else if (dot > 0 && text.size() - dot - 1 < 3)
        text += QString(3 - (text.size() - dot - 1), QLatin1Char('0'));
    for (const char *format : formats) {
        QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("HH:mm:ss.zzz"));
    if (t.isValid())
        return QDateTime(QDate(1899, 12, 30), t);
    return {};
}

namespace {

// Digits of a date or time field, zero-padded to their count, written at once (the locale's
// formatter is slow for every value of a column).
void putDigits(QString &text, int number, int digits)
{
    char16_t buffer[8];
    for (int d = digits - 1; d >= 0; --d) {
        buffer[d] = char16_t(u'0' + number % 10);
        number /= 10;
    }
    text.append(QStringView(buffer, digits));
}

void putTime(QString &text, const QTime &time)
{
    putDigits(text, time.hour(), 2);
    text += u':';
    putDigits(text, time.minute(), 2);
    text += u':';
    putDigits(text, time.second(), 2);
    // Milliseconds only where there are any, in SQLite's own form of a fraction.
    if (time.msec()) {
        text += u'.';
        putDigits(text, time.msec(), 3);
    }
}

} // namespace

QString DbDateTimeText(const QDateTime &value)
{
    const QDate date = value.date();
    if (!value.isValid() || date.year() < 0 || date.year() > 9999)
        return value.toString(value.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                  : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text;
    text.reserve(23);
    putDigits(text, date.year(), 4);
    text += u'-';
    putDigits(text, date.month(), 2);
    text += u'-';
    putDigits(text, date.day(), 2);
    text += u' ';
    putTime(text, value.time());
    return text;
}

QString FractionText(const QDateTime &value)
{
    const int ms = value.time().msec();
    if (!ms)
        return {};
    QString fraction = QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return QLatin1Char('.') + fraction;
}

QString DbDateTextFor(const QString &text, int adoType)
{
    QDate date;
    QTime time;
    if (!readDateFields(text.trimmed(), &date, &time))
        return {};
    // A date and time without a zone: no conversion to or from the local time on the way. A date
    // column holds the day alone, as PostgreSQL's date does (SQLite keeps it at midnight, the
    // form every date is written in there).
    if (adoType == adDBDate)
        time = QTime(0, 0);
    const QDateTime value(date, time, Qt::UTC);
    return adoType == adDBTime ? DbTimeText(value) : DbDateTimeText(value);
}

QString DbTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    QString text;
    text.reserve(12);
    putTime(text, value.time());
    return text;
}

QVariant AssignedFieldValue(const QVariant &value, int adoType)
{
    if (!value.isValid())
        return DbNull();
    if (value.typeId() == qMetaTypeId<DecimalText>())
        return QVariant::fromValue(NumberForColumn(value.value<DecimalText>().text, adoType));
    return ToFieldValue(value, adoType);
}

QVariant EngineParam(const QVariant &value, int adoType)
{
    if (adoType == adDBTime && value.typeId() == QMetaType::QDateTime)
        return DbTimeText(value.toDateTime());
    return value;
}

QVariant ToFieldValue(const QVariant &value, int adoType)
{
    if (IsDbEmptyOrNull(value))
        return DbNull();
    const int id = value.metaType().id();
    if (id == qMetaTypeId<DecimalText>())
        return value;
    bool ok = false;
    if (adoType == adBoolean) {
        if (id == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            if (s == QLatin1String("t") || s == QLatin1String("true"))
                return true;
            if (s == QLatin1String("f") || s == QLatin1String("false"))
                return false;
            const double d = s.toDouble(&ok);
            return ok ? QVariant(d != 0) : value;
        }
        return value.toDouble() != 0;
    }
    if (IsIntegerType(adoType)) {
        qlonglong v;
        // A fraction (SQLite keeps one in an integer column) stays a real, a whole number past
        // 64 bits and any other text stay as they are: none is cut to a whole number.
        if (id == QMetaType::QString) {
            v = value.toString().trimmed().toLongLong(&ok);
            if (!ok) {
                const double d = value.toString().trimmed().toDouble(&ok);
                if (!ok || !inWholeRange(d))
                    return value;
                if (d != std::trunc(d))
                    return d;
                v = qlonglong(d);
            }
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = value.toDouble();
            if (!inWholeRange(d) || d != std::trunc(d))
                return d;
            v = qlonglong(d);
        } else {
            v = value.toLongLong();
        }
        // A whole number is never cut to the type's width: one past 32 bits stays 64-bit.
        if (adoType == adBigInt || adoType == adUnsignedBigInt || adoType == adUnsignedInt
            || v != qlonglong(int(v)))
            return v;
        return int(v);
    }
    if (IsRealType(adoType)) {
        if (id == QMetaType::QString) {
            QString s = value.toString();
            if (adoType == adCurrency) {
                s.remove(QRegularExpression(QStringLiteral("[^0-9.+-]")));
                // A double holds 15 significant digits: a longer amount stays decimal text, so
                // that it reaches the engine and the reader unchanged.
                if (significantDigits(s) > kDoubleDigits)
                    return s;
            } else if ((adoType == adNumeric || adoType == adDecimal) && significantDigits(s.trimmed()) > kDoubleDigits
                       && !WholePastDouble(s)) {
                // The same for a decimal number (PostgreSQL's numeric holds up to 1000 digits).
                return s.trimmed();
            } else if (const auto whole = WholePastDouble(s)) {
                return *whole;
            }
            const double d = s.trimmed().toDouble(&ok);
            return ok ? QVariant(d) : value;
        }
        // A whole number that a double cannot hold exactly keeps its 64 bits.
        if ((id == QMetaType::LongLong || id == QMetaType::ULongLong)
            && !exactInDouble(value.toLongLong()))
            return value.toLongLong();
        return value.toDouble();
    }
    if (IsDateType(adoType)) {
        if (id == QMetaType::QDateTime)
            return value;
        if (id == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (id == QMetaType::QString) {
            const QDateTime dt = ParseDbDateTime(value.toString());
            return dt.isValid() ? QVariant(dt) : value;
        }
        return value;
    }
    if (IsTextType(adoType)) {
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        if (id == QMetaType::QDateTime)
            return DbDateTimeText(value.toDateTime());
        if (id == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    if (IsBinaryType(adoType)) {
        if (id == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    }
    return value;
}

} // namespace adodb
