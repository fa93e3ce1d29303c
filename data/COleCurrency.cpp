/*
 * Converts between a count of ten-thousandths and text or a double. The integer m_cur is the
 * amount itself, so the parsing of plain decimal text and both formatters work on whole numbers; a
 * double enters only through FromDouble, which ParseCurrency also uses for forms such as "1e3".
 * ParseCurrency sets the status that Format later checks.
 */
#include "data/COleCurrency.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

constexpr qint64 kScale = 10000;
// Whole units of the largest currency value.
constexpr qint64 kLargestWhole = std::numeric_limits<qint64>::max() / kScale;

qint64 powerOfTen(int exponent)
{
    qint64 value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

} // namespace

COleCurrency COleCurrency::FromDouble(double value)
{
    COleCurrency c;
    c.m_cur = qint64(std::llround(value * 10000.0));
    return c;
}

QString COleCurrency::Format() const
{
    if (m_status != valid)
        return {};
    QString text = QString::number(m_cur / 10000) ;
    qint64 fraction = std::llabs(m_cur % 10000);
    // Integer division loses the sign of amounts between -1 and 0: -5000 has the whole part 0, so
    // the minus of "-0.5" is added here.
    if (m_cur < 0 && m_cur / 10000 == 0)
        text.prepend(QLatin1Char('-'));
    if (fraction) {
        QString f = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return text;
}

QString COleCurrency::FormatFixed(int decimals) const
{
    if (decimals < 0 || decimals > 15)
        decimals = 2;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude no
    // qint64 can hold.
    quint64 units = m_cur < 0 ? quint64(0) - quint64(m_cur) : quint64(m_cur);
    int scale = 4;
    if (decimals < scale) {
        const quint64 step = quint64(powerOfTen(scale - decimals));
        // The remainder decides the rounding: 12350 at two decimals has step 100, giving 123 and
        // remainder 50, hence 124 and "1.24".
        units = units / step + (units % step * 2 >= step ? 1 : 0);
        scale = decimals;
    }
    const quint64 divisor = quint64(powerOfTen(scale));
    QString text = QString::number(units / divisor);
    if (decimals > 0) {
        QString fraction =
            scale > 0 ? QStringLiteral("%1").arg(units % divisor, scale, 10, QLatin1Char('0'))
                      : QString();
        text += QLatin1Char('.') + fraction.leftJustified(decimals, QLatin1Char('0'));
    }
    // Tested after rounding, so that -40 at two decimals prints "0.00" without a minus.
    if (m_cur < 0 && units != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

bool COleCurrency::ParseCurrency(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0)) {
        // Other number forms ("1e3") as a number reader takes them.
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::fabs(value) > double(kLargestWhole)) {
            m_status = invalid;
            return false;
        }
        *this = FromDouble(value);
        return true;
    }
    // Decimal digits are taken exactly, rounded half away from zero at the fifth decimal.
    QString whole = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const qint64 wholeUnits = whole.isEmpty() ? 0 : whole.toLongLong();
    const QString fraction = m.captured(3);
    // toLongLong gives 0 on overflow, so the digit count must be tested too; kLargestWhole has 15
    // digits.
    if (whole.size() > 15 || wholeUnits > kLargestWhole) {
        m_status = invalid;
        return false;
    }
    quint64 units = quint64(wholeUnits) * kScale
        + fraction.left(4).leftJustified(4, QLatin1Char('0')).toULongLong();
    if (fraction.size() > 4 && fraction.at(4) >= QLatin1Char('5'))
        ++units;
    // The largest whole part with a fraction of .9999 passes the test above yet exceeds qint64;
    // quint64 still holds it.
    if (units > quint64(std::numeric_limits<qint64>::max())) {
        m_status = invalid;
        return false;
    }
    *this = COleCurrency();
    // "-1.23455" arrives here as 12345 raised to 12346, and is stored as -12346.
    m_cur = m.captured(1) == QLatin1String("-") ? -qint64(units) : qint64(units);
    return true;
}
