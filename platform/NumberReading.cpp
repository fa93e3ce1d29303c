#include "platform/NumberReading.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

// Sign, digits, "." and digits, an exponent ("e" with an optional sign and digits); at least one
// digit before or after the point. The text is ASCII already.
NumberReading readAscii(QString text)
{
    NumberReading reading;
    const QStringView view(text);
    auto digitsFrom = [&](qsizetype at) {
        qsizetype end = at;
        while (end < view.size() && view.at(end) >= u'0' && view.at(end) <= u'9')
            ++end;
        return end;
    };
    qsizetype at = !view.isEmpty() && (view.at(0) == u'+' || view.at(0) == u'-') ? 1 : 0;
    const QStringView sign = view.first(at);
    const qsizetype wholeEnd = digitsFrom(at);
    const QStringView wholeDigits = view.sliced(at, wholeEnd - at);
    at = wholeEnd;
    QStringView fraction;
    if (at < view.size() && view.at(at) == u'.') {
        const qsizetype end = digitsFrom(at + 1);
        fraction = view.sliced(at + 1, end - at - 1);
        at = end;
    }
    if (at < view.size() && (view.at(at) == u'e' || view.at(at) == u'E')) {
        qsizetype from = at + 1;
        if (from < view.size() && (view.at(from) == u'+' || view.at(from) == u'-'))
            ++from;
        const qsizetype end = digitsFrom(from);
        reading.exponent = end > from;
        at = reading.exponent ? end : -1;
    }
    if (at != view.size() || (wholeDigits.isEmpty() && fraction.isEmpty()))
        return reading;
    if (!NumberTextInRange(text.toLatin1())) {
        reading.verdict = NumberReading::OutOfRange;
        return reading;
    }
    reading.verdict = NumberReading::Number;
    if (!reading.exponent && fraction.count(u'0') == fraction.size())
        reading.whole = (sign == u"-" ? QStringLiteral("-") : QString())
            + (wholeDigits.isEmpty() ? QStringLiteral("0") : wholeDigits.toString());
    reading.ascii = std::move(text);
    return reading;
}

} // namespace

NumberReading ReadTypedNumber(QStringView typed)
{
    QString text = typed.trimmed().toString();
    for (QChar &c : text) {
        if (c.unicode() < 0x80)
            continue;
        if (c.category() == QChar::Number_DecimalDigit)
            c = QChar(u'0' + c.digitValue());
        else if (c == u'＋' || c == u'－' || c == u'．' || c == u'ｅ' || c == u'Ｅ')
            c = QChar(c.unicode() - 0xFEE0);
        else
            return {};
    }
    return readAscii(std::move(text));
}

NumberReading ReadPlainNumber(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return {};
    return readAscii(text.toString());
}

bool NumberTextInRange(QByteArrayView ascii)
{
    const QByteArrayView digits = ascii.startsWith('+') ? ascii.sliced(1) : ascii;
    double value = 0;
    const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return read.ec == std::errc() && read.ptr == digits.data() + digits.size() && std::isfinite(value);
}

} // namespace platform
