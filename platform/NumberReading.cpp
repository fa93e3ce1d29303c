/*
 * Reads a number from text in two manners that share one grammar check. The typed form is first
 * trimmed and turned into ASCII; the plain form refuses anything beyond ASCII. The shared reader
 * then checks the shape, asks whether a double holds the value, and works out the whole form on
 * the digits as text, so a long number loses no digit to rounding.
 */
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
        // An "e" without digits sets at to -1, which no size equals, so "1e" and "1e+" fail the
        // next check.
        at = reading.exponent ? end : -1;
    }
    if (at != view.size() || (wholeDigits.isEmpty() && fraction.isEmpty()))
        return reading;
    if (!NumberTextInRange(text.toLatin1())) {
        reading.verdict = NumberReading::OutOfRange;
        return reading;
    }
    reading.verdict = NumberReading::Number;
    // The digits with the point moved by the exponent: whole when no digit but 0 is left after it.
    QString digits = wholeDigits.toString() + fraction.toString();
    // The point starts after the whole digits and moves by the exponent: for "1.5e1" digits is
    // "15" and point goes from 1 to 2, with nothing after it; for "1.25e1" a "5" is left, so whole
    // stays empty.
    qsizetype point = wholeDigits.size();
    if (reading.exponent) {
        const qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive);
        // Within range the point moves at most a few hundred places past the digits.
        point += qsizetype(qBound(qint64(-100000), QStringView(text).sliced(e + 1).toLongLong(), qint64(100000)));
    }
    const QStringView after = point >= 0 && point <= digits.size() ? QStringView(digits).sliced(point)
                              : point < 0 ? QStringView(digits) : QStringView();
    if (after.count(u'0') == after.size()) {
        // A point past the digits is filled up with zeros: "1e3" has point 4, so "1" becomes
        // "1000".
        QString whole = point > 0 ? digits.left(point).leftJustified(point, u'0') : QString();
        while (whole.size() > 1 && whole.startsWith(u'0'))
            whole.remove(0, 1);
        if (whole.isEmpty() || whole == u"0")
            whole = QStringLiteral("0");
        reading.whole = (sign == u"-" && whole != u"0" ? QStringLiteral("-") : QString()) + whole;
        // "-0" stays as it was read without an exponent.
        if (!reading.exponent && sign == u"-" && whole == u"0")
            reading.whole = QStringLiteral("-0");
    }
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
        // Digits are turned by their value; the full-width signs lie 0xFEE0 above their ASCII
        // forms, so U+FF0B becomes 0x2B, "+".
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
    // from_chars takes a leading minus but not a plus, so the plus is cut off first.
    const QByteArrayView digits = ascii.startsWith('+') ? ascii.sliced(1) : ascii;
    double value = 0;
    const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars reports values too large and too small alike as errors; the end check refuses
    // trailing text, and isfinite the "inf" and "nan" it would read.
    return read.ec == std::errc() && read.ptr == digits.data() + digits.size() && std::isfinite(value);
}

} // namespace platform
