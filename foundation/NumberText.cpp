/*
 * Writes numbers as text along two paths, and also holds the main window's message box and the GBK
 * conversions. Doubles are formatted by std::to_chars, whereas numbers that arrive as plain
 * decimal text are worked on digit by digit so that no digit is lost. On that second path
 * DecimalMeanText sums its values and passes the sum to DecimalQuotientText, which divides one
 * digit further than asked and leaves the rounding to FormatDecimalText. The functions that take a
 * number of decimals treat one outside 0 to 15 as 2.
 */
#include "foundation/NumberText.h"

#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "foundation/Session.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <iterator>

QString IntToStr(int value)
{
    return QString::number(value);
}

QString WholeNumberText(qint64 value)
{
    // Twenty places are enough: the largest magnitude, 9223372036854775808, has 19 digits, and the
    // sign is written straight into the result.
    char16_t digits[20];
    qsizetype first = std::size(digits);
    // Through the unsigned value: the smallest number has no positive of its own.
    quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value);
    // Fills the buffer from its end, lowest digit first, so -42 leaves "42" in the last two
    // places. The test comes after the body so that 0 still yields one digit.
    do {
        digits[--first] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    const qsizetype length = qsizetype(std::size(digits)) - first;
    QString text(length + (value < 0 ? 1 : 0), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    if (value < 0)
        *out++ = u'-';
    std::copy(digits + first, digits + std::size(digits), out);
    return text;
}

QString LongToStr(long value)
{
    return QString::number(value);
}

QString ULongToStr(unsigned long value)
{
    return QString::number(value);
}

QString DoubleToStr(double value, int digits)
{
    if (digits < 1)
        digits = 1;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::general, digits);
    QString text = QString::fromLatin1(buffer, r.ptr - buffer);
    // "inf" and "nan" leave here, or they would be given a decimal point below.
    if (!std::isfinite(value))
        return text;
    const qsizetype exponent = text.indexOf(QLatin1Char('e'));
    const qsizetype mantissaEnd = exponent < 0 ? text.size() : exponent;
    // The point belongs to the mantissa, so it goes in before any exponent: "1e+20" becomes
    // "1.e+20", and "100" becomes "100.".
    if (text.left(mantissaEnd).indexOf(QLatin1Char('.')) < 0)
        text.insert(mantissaEnd, QLatin1Char('.'));
    return text;
}

QString FloatToStr(float value)
{
    // A float carries about seven significant digits, so ten can show its binary rounding: 0.1f
    // gives "0.1000000015".
    return DoubleToStr(double(value), 10);
}

QString FormatWholeDecimal(qint64 value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        decimals = 2;
    QString text = QString::number(value);
    if (decimals > 0)
        text += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return text;
}

QString FormatDecimalText(const QString &input, int decimals)
{
    if (decimals < 0 || decimals > 15)
        decimals = 2;
    const QString text = input.trimmed();
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    // The pattern also matches an empty text, a lone sign and a lone point, so at least one digit
    // is required separately. Such texts fail the exponent pattern too and come back as given,
    // untrimmed.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0)) {
        static const QRegularExpression exponent(
            QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+$"));
        return exponent.match(text).hasMatch() ? FormatDecimal(text.toDouble(), decimals) : input;
    }
    const QString fraction = m.captured(3);
    // The digits kept, as one run without the point, then rounded up by the first one dropped.
    QString digits = (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2))
        + fraction.left(decimals).leftJustified(decimals, u'0');
    // Only the first dropped digit decides. For "2.675" with 2 decimals the run is "267" and the
    // dropped 5 makes it "268", which is "2.68". The sign is kept apart, so negative numbers round
    // away from zero as well.
    if (fraction.size() > decimals && fraction.at(decimals) >= u'5') {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == u'9'; --i)
            digits[i] = u'0';
        // Every kept digit was a 9 and is now 0, so the number grows by one place: "9.995" with 2
        // decimals goes from "999" to "000" to "1000", giving "10.00".
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    qsizetype lead = 0; // leading zeros of the whole part, one digit kept
    while (lead < digits.size() - decimals - 1 && digits.at(lead) == u'0')
        ++lead;
    digits = digits.mid(lead);
    // A minus sign stays even when all kept digits are zero ("-0.001" gives "-0.00"), while a plus
    // sign is dropped.
    QString result = m.captured(1) == u"-" ? QStringLiteral("-") : QString();
    result += digits.left(digits.size() - decimals);
    if (decimals > 0)
        result += u'.' + digits.right(decimals);
    return result;
}

namespace {

// Digit runs without sign or point, no leading zeros ("" is 0).
QString withoutLeadingZeros(const QString &digits)
{
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == u'0')
        ++lead;
    return digits.mid(lead);
}

// Needs both runs without leading zeros: then the longer run is the larger number, and only runs
// of equal length are compared character by character.
bool digitsLess(const QString &a, const QString &b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

QString addDigits(const QString &a, const QString &b)
{
    QString sum;
    int carry = 0;
    // The loop runs on while a carry is left, so "95" and "7" give 2, then 0, then a final 1:
    // "102".
    for (qsizetype i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int d = carry;
        if (i < a.size())
            d += a.at(a.size() - 1 - i).digitValue();
        if (i < b.size())
            d += b.at(b.size() - 1 - i).digitValue();
        sum.prepend(QChar(u'0' + d % 10));
        carry = d / 10;
    }
    return withoutLeadingZeros(sum);
}

// a - b for a >= b.
QString subtractDigits(const QString &a, const QString &b)
{
    QString difference;
    int borrow = 0;
    // A borrow left after the top digit would be lost, hence the required order of the operands.
    // "100" less "1" gives "099" and is stripped to "99"; equal operands give an empty run.
    for (qsizetype i = 0; i < a.size(); ++i) {
        int d = a.at(a.size() - 1 - i).digitValue() - borrow - (i < b.size() ? b.at(b.size() - 1 - i).digitValue() : 0);
        borrow = d < 0 ? 1 : 0;
        difference.prepend(QChar(u'0' + d + 10 * borrow));
    }
    return withoutLeadingZeros(difference);
}

} // namespace

QString DecimalQuotientText(const QString &dividendText, qint64 divisor, int decimals)
{
    // Zero and negative divisors end here, so the sign of the result depends on the dividend
    // alone.
    if (divisor <= 0)
        return {};
    if (decimals < 0 || decimals > 15)
        decimals = 2;
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = plain.match(dividendText.trimmed());
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return {};
    const qsizetype scale = m.capturedLength(3);
    // Divided with one digit more than kept, which FormatDecimalText rounds on.
    const QString dividend = m.captured(2) + m.captured(3) + QString(decimals + 1, u'0');
    QString quotient;
    qint64 remainder = 0;
    // Long division, one digit at a time. The remainder is below the divisor after each step, so
    // the next quotient digit lies between 0 and 9. For "10" by 3 with 2 decimals the run "10000"
    // gives "03333".
    for (const QChar digit : dividend) {
        remainder = remainder * 10 + digit.digitValue();
        quotient.append(QChar(u'0' + int(remainder / divisor)));
        remainder %= divisor;
    }
    const qsizetype fractionDigits = scale + decimals + 1;
    // The quotient has as many digits as the dividend run, which may have no whole part (".5").
    // Padding guarantees a digit before the point.
    quotient = quotient.rightJustified(fractionDigits + 1, u'0');
    // The last scale + decimals + 1 digits are the fraction, cut to one more than asked. "03333"
    // becomes "03.333", which rounds to "3.33". Cutting the rest cannot change the result, since
    // rounding looks at the first dropped digit only.
    const QString text = quotient.left(quotient.size() - fractionDigits) + u'.'
        + quotient.right(fractionDigits).left(decimals + 1);
    const QString result = FormatDecimalText(text, decimals);
    // No "-0.00" for a quotient that rounds to zero.
    return m.captured(1) == u"-" && result.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? u'-' + result
                                                                                                : result;
}

QString DecimalMeanText(const QStringList &values, int decimals)
{
    if (values.isEmpty())
        return {};
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    struct Parsed {
        bool negative;
        QString whole, fraction;
    };
    QList<Parsed> parsed;
    qsizetype scale = 0;
    for (const QString &value : values) {
        const QRegularExpressionMatch m = plain.match(value.trimmed());
        // One text that is no plain number, an empty one included, voids the whole mean; it is not
        // skipped, as that would change the divisor.
        if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
            return {};
        parsed.append({m.captured(1) == u"-", m.captured(2), m.captured(3)});
        // The longest fraction sets the common scale, so that all values can be added as whole
        // numbers.
        scale = std::max(scale, m.capturedLength(3));
    }
    // The positive and the negative values added apart, as whole numbers of 10^-scale.
    QString positive, negative;
    for (const Parsed &p : std::as_const(parsed)) {
        // With scale 1, "-12" becomes 120 on the negative side and "0.1" becomes 1 on the positive
        // side.
        const QString digits = withoutLeadingZeros(p.whole + p.fraction.leftJustified(scale, u'0'));
        if (p.negative)
            negative = addDigits(negative, digits);
        else
            positive = addDigits(positive, digits);
    }
    const bool below = digitsLess(positive, negative);
    // The smaller total is taken from the larger, as subtractDigits requires, and the sign is put
    // back afterwards: 120 less 1 is 119, so "-11.9" is divided by 2 and gives "-5.95". Padding
    // turns the empty run of a zero sum into digits on both sides of the point. At scale 0 the
    // text ends in a point, which the quotient's pattern accepts.
    const QString sum = (below ? subtractDigits(negative, positive) : subtractDigits(positive, negative))
                            .rightJustified(scale + 1, u'0');
    return DecimalQuotientText((below ? QStringLiteral("-") : QString()) + sum.left(sum.size() - scale) + u'.'
                                   + sum.right(scale),
                               values.size(), decimals);
}

QString FormatDecimal(double value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        decimals = 2;
    // The largest double has 309 digits before the point; with a sign, a point and 15 decimals it
    // still fits.
    char buffer[400];
    // Rounds the double's exact binary value, so 2.675, stored slightly below that, gives "2.67"
    // where FormatDecimalText gives "2.68" for the same digits as text.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                 decimals);
    if (r.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

namespace {

// Room for the longest fixed text of a finite double: the smallest subnormal has 324 zeros and
// 17 digits after its point.
constexpr int kShortestChars = 360;

// The shortest fixed text of a finite double into out (kShortestChars), its length; no
// allocation: an import formats every number cell of a sheet so.
int writeShortestDecimal(char *out, double value)
{
    // A whole number a double holds exactly is its digits ("-0" keeps its sign as below).
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0 && !(value == 0 && std::signbit(value)))
        return int(std::to_chars(out, out + kShortestChars, qint64(value)).ptr - out);
    // The fewest digits that read back as the same double (1e23 is "1e+23", never the double's
    // own expansion 99999999999999991611392), written out without an exponent.
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    // A length of 0 tells AppendShortestDecimalAscii to use its 17-digit form instead.
    if (r.ec != std::errc())
        return 0;
    const char *end = r.ptr;
    const char *e = std::find(static_cast<const char *>(text), end, 'e');
    int exponent = 0;
    // std::from_chars accepts a minus sign but no plus sign, so a "+" is stepped over first.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    char digits[24];
    int count = 0;
    // Gathers the mantissa digits without sign and point; the shortest form of a double has at
    // most 17.
    for (const char *c = text; c < e; ++c)
        if (*c >= '0' && *c <= '9')
            digits[count++] = *c;
    // The point stands after the first digit, moved by the exponent.
    const int point = 1 + exponent;
    char *at = out;
    if (text[0] == '-')
        *at++ = '-';
    // Below one: 1e-7 has the digit "1" and point -6, so six zeros follow "0.". With point 0, as
    // for 0.1, there are none.
    if (point <= 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -point, '0');
        at = std::copy_n(digits, count, at);
    } else if (point >= count) {
        // No fraction is left: the digits are filled up with zeros to the point, so 1e23 is a 1
        // and 23 zeros.
        at = std::copy_n(digits, count, at);
        at = std::fill_n(at, point - count, '0');
    } else {
        // The point falls inside the digits: 123.45 is "1.2345e+02", so point is 3 and the run
        // splits into "123" and "45".
        at = std::copy_n(digits, point, at);
        *at++ = '.';
        at = std::copy_n(digits + point, count - point, at);
    }
    return int(at - out);
}

} // namespace

void AppendShortestDecimalAscii(QByteArray &text, double value)
{
    // Infinities and NaN must not reach writeShortestDecimal, which expects a mantissa and an
    // exponent to take apart.
    if (!std::isfinite(value)) {
        text += QString::number(value).toLatin1();
        return;
    }
    char out[kShortestChars];
    const int length = writeShortestDecimal(out, value);
    if (length == 0)
        text += QByteArray::number(value, 'g', 17);
    else
        text.append(out, length);
}

QByteArray ShortestDecimalAscii(double value)
{
    QByteArray text;
    AppendShortestDecimalAscii(text, value);
    return text;
}

QString ShortestDecimal(double value)
{
    return QString::fromLatin1(ShortestDecimalAscii(value));
}

QString FormatExactDecimal(double value, int decimals)
{
    const QString text = FormatDecimal(value, decimals);
    // With 2 decimals 0.1 stays "0.10", because that reads back as the same double, but 0.125
    // would become "0.12" and so falls through to "0.125".
    if (!std::isfinite(value) || text.toDouble() == value)
        return text;
    return ShortestDecimal(value);
}

int MainWindowMessageBox(const QString &text, const QString &caption, unsigned style)
{
    // This answer stands if the callback is not run. The callback writes to locals by reference,
    // so WithMainWindow must have finished with it when it returns.
    int answer = platform::cancelAnswer(style);
    WithMainWindow([&](QObject *main) {
        answer = platform::prompt().messageBox(main, text, caption, style);
    });
    return answer;
}

bool ShowMessage(int mode, const QString &text)
{
    const QString caption = QStringLiteral("提示");
    if (mode == 0) {
        MainWindowMessageBox(text, caption, platform::MB_OK);
        return false;
    }
    // Anything but Yes counts as no, including the preset answer of a box that was not shown.
    if (mode == 1)
        return MainWindowMessageBox(text, caption, platform::MB_YESNO) == platform::IDYES;
    return false;
}

char *ToMultiByte(const QString &text, int *length)
{
    if (text.isNull()) {
        if (length)
            *length = 0;
        return nullptr;
    }
    const QByteArray bytes = toGbk(text);
    // The two extra bytes stay zero and end the text; *length counts them, so "A" gives 3. An
    // empty text that is not null still yields an array of two zeros, which the caller must free.
    const int size = int(bytes.size()) + 2;
    char *array = new char[size];
    std::memset(array, 0, size);
    std::memcpy(array, bytes.constData(), bytes.size());
    if (length)
        *length = size;
    return array;
}

QString FromMultiByte(const char *text)
{
    if (!text)
        return QString();
    // Reads up to the first zero byte, so anything behind an embedded zero is not converted.
    return fromGbk(QByteArray(text));
}

QByteArray SetChineseLocale()
{
    const char *previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned. Passing
    // this name back to setlocale for LC_CTYPE restores the earlier state.
    QByteArray name(previous ? previous : "C");
    // The first locale the system has wins; with none of them installed the current one stays in
    // force. The setting applies to the whole process, not just the calling thread.
    for (const char *candidate : {"zh_CN.GBK", "zh_CN.gbk", "zh_CN.GB18030", "zh_CN.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, candidate))
            break;
    }
    return name;
}

int Base64DecodedLength(int n)
{
    const int q = ((n - 2) * 6) / 8;
    if (q % 8 <= 0)
        return q;
    return int(std::floor((n - 2) * 0.75)) + 1;
}
