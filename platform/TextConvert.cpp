/*
 * Converts text to and from GBK bytes, and reads the number a text starts with, where trailing
 * characters are ignored and a text without a leading number gives 0. The integer readers share
 * one scan in 64 bits, whose result the int version clamps to its own range. The floating-point
 * reader finds where the number ends by hand and leaves its value to Qt.
 */
#include "platform/TextConvert.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <climits>
#include <limits>

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QString fromGbk(const char *bytes, qsizetype length)
{
    return fromGbk(QByteArray(bytes, length));
}

qint64 LeadingInt64(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Counted as a negative number, which reaches the lowest value too.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Division truncates toward zero, so the test is exact at the limit: from
        // -922337203685477580, digit 8 still gives the lowest value, while 9 saturates. Once at
        // the lowest value, further digits leave it there.
        value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart in 64 bits, so it becomes the maximum.
    return value == lowest ? std::numeric_limits<qint64>::max() : -value;
}

int LeadingInt(const QString &text)
{
    return int(std::clamp<qint64>(LeadingInt64(text), INT_MIN, INT_MAX));
}

double LeadingDouble(const QString &text)
{
    // Scanned by hand: strtod follows the process locale, which Qt sets from the environment.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == u'-' || text[k] == u'+'))
            ++k;
        // An exponent counts only with a digit in it: "1.5e3x" reads as 1500, "2e+" as 2.
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            end = k;
        }
    }
    return text.mid(start, end - start).toLatin1().toDouble();
}
