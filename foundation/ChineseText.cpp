/*
 * Converts numbers to Chinese numerals and Chinese text to pinyin initials. The money functions
 * split an amount into groups of four digits, word each with groupText and add units; the digit
 * functions replace character by character. Input that cannot be converted gives a message text
 * from the money functions and an empty string from the digit functions, so callers must tell
 * these from a result.
 */
#include "foundation/ChineseText.h"

#include "platform/TextConvert.h"

#include <QStringList>

namespace {

const char16_t *const kCapitalDigits[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                          u"伍", u"陆", u"柒", u"捌", u"玖"};
const char16_t *const kLowerDigits[] = {u"0", u"一", u"二", u"三", u"四",
                                        u"五", u"六", u"七", u"八", u"九"};
const char16_t *const kPositionUnits[] = {u"", u"拾", u"佰", u"仟"};

// The digit's value is the table index, so the caller must have checked that it is 0 to 9.
QString capital(QChar digit)
{
    return QString::fromUtf16(kCapitalDigits[digit.unicode() - u'0']);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One group of at most four digits, walked from its last digit to its first.
QString groupText(const QString &group)
{
    // Text grows by prepending. "1005" gives "伍", then "零" for the two zeros, then "壹仟", together
    // "壹仟零伍". "0000" gives an empty text, which the caller relies on to recognise a group of
    // zeros.
    QString text;
    const qsizetype last = group.size() - 1;
    qsizetype p = 0; // position of the digit, 0 for the group's last digit
    while (p <= last) {
        const QChar digit = group[last - p];
        if (digit != u'0') {
            text.prepend(capital(digit) + QString::fromUtf16(kPositionUnits[p]));
            ++p;
            continue;
        }
        // Zeros at the end of the group are not spoken, so "1500" reads "壹仟伍佰"; nor is a zero that
        // stands only in the group's first place.
        if (p != 0 && p != last)
            text.prepend(QStringLiteral("零"));
        ++p;
        while (p <= last && group[last - p] == u'0')
            ++p; // a run of zeros gives at most one "零"
    }
    return text;
}

struct PinyinRange {
    char letter;
    int from;
    int to;
};

// GB2312 orders its first-level characters by pinyin, so each initial covers one run of codes,
// both ends included. I, U and V are absent because no syllable starts with them. Codes in no
// range have no letter.
const PinyinRange kPinyinRanges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2EB, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

} // namespace

// "10005.20" splits into the groups "1" and "0005" and the decimals "20", and reads "壹万零伍元贰角". The
// zero decimal adds nothing.
QString ToChineseMoneyText(const QString &amount)
{
    if (amount.isEmpty())
        return QString();
    QString text = amount;
    QString prefix;
    if (text.front() == u'-') {
        prefix = QStringLiteral("负");
        text.remove(QLatin1Char('-'));
    }
    text = text.trimmed();
    if (text.isEmpty())
        return prefix;
    text.remove(QLatin1Char(','));
    for (QChar c : text) {
        if (!isDigit(c) && c != u'.')
            return QStringLiteral("输入的字符串不能含有非数字字符！");
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? text : text.left(point);
    const QString decimalPart = point < 0 ? QString() : text.mid(point + 1);
    if (integerPart.contains(QLatin1Char('.')) || decimalPart.contains(QLatin1Char('.')))
        return prefix + QStringLiteral("输入的小写数字串中本能超个1个小数点'.'");
    // Twelve digits make three groups, as many as groupUnits has entries; a longer number would
    // index past its end.
    if (integerPart.size() > 12)
        return QStringLiteral("对不起，目前只具有处理小数点前最多13位数的能力！");

    // Groups of four digits from the right: 元, 万, 亿.
    const char16_t *const groupUnits[] = {u"元", u"万", u"亿"};
    QStringList groups; // lowest first
    // "12345" gives "2345" first and then "1": only the highest group can be shorter than four
    // digits.
    for (qsizetype end = integerPart.size(); end > 0; end -= 4)
        groups.append(integerPart.mid(qMax<qsizetype>(0, end - 4), end - qMax<qsizetype>(0, end - 4)));
    QString integerText;
    for (qsizetype g = groups.size() - 1; g >= 0; --g) {
        const QString digits = groupText(groups[g]);
        // A group of zeros adds nothing, except that the lowest group still closes with "元"
        // after higher digits; an amount of zero alone reads "零元".
        if (digits.isEmpty()) {
            if (g == 0 && !integerText.isEmpty())
                integerText += QString::fromUtf16(groupUnits[0]);
            continue;
        }
        integerText += digits + QString::fromUtf16(groupUnits[g]);
    }

    QString decimalText;
    // Only two decimals are read and the rest is cut off without rounding, so "1.999" ends in
    // "玖角玖分".
    if (decimalPart.size() >= 1 && decimalPart[0] != u'0')
        decimalText += capital(decimalPart[0]) + QStringLiteral("角");
    if (decimalPart.size() >= 2 && decimalPart[1] != u'0')
        decimalText += capital(decimalPart[1]) + QStringLiteral("分");

    // Needs at least one integer digit: "0.00" becomes "零元", while ".00" gives only the prefix.
    if (integerText.isEmpty() && decimalText.isEmpty() && !integerPart.isEmpty())
        integerText = QStringLiteral("零元");
    if (!decimalText.isEmpty())
        return prefix + integerText + decimalText;
    // "整" closes only amounts without a decimal text, such as "壹佰元整".
    if (!integerText.isEmpty())
        return prefix + integerText + QStringLiteral("整");
    return prefix;
}

QString ToChineseMoneyTextNoSuffix(const QString &amount)
{
    const bool negative = amount.startsWith(u'-');
    QString text = ToChineseMoneyText(negative ? amount.mid(1) : amount);
    // Removes both characters, so "100" reads "壹佰". An amount with decimals does not end this way
    // and keeps its units.
    if (text.endsWith(QStringLiteral("元整")))
        text.chop(2);
    return negative ? QStringLiteral("负") + text : text;
}

QString ToChineseCapitalDigits(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString digits = text;
    QString prefix;
    if (digits.front() == u'-') {
        prefix = QStringLiteral("负");
        digits.remove(QLatin1Char('-'));
    }
    QString result = prefix;
    // In GBK a character outside ASCII starts with a byte of 0x80 or more, which matches neither
    // test, so a single such character makes the whole result empty. "-12.5" gives "负壹贰点伍".
    for (char byte : toGbk(digits)) {
        if (byte == '.')
            result += QStringLiteral("点");
        else if (byte >= '0' && byte <= '9')
            result += capital(QLatin1Char(byte));
        else
            return QString();
    }
    return result;
}

QString ToChineseDigits(const QString &text)
{
    QString result;
    // Zero stays "0" in this table, so "2023" reads "二0二三". A minus sign is not accepted here and
    // gives an empty result.
    for (QChar c : text) {
        if (c == u'.')
            result += QStringLiteral("点");
        else if (isDigit(c))
            result += QString::fromUtf16(kLowerDigits[c.unicode() - u'0']);
        else
            return QString();
    }
    return result;
}

// Single-byte characters are copied and each two-byte character is looked up by its code: "中国A1"
// gives "ZGA1", as 0xD6D0 lies in the range of Z and 0xB9FA in that of G.
QString GetPinyinInitials(const QString &text)
{
    const QByteArray bytes = toGbk(text);
    QString result;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            result += QLatin1Char(char(lead));
            continue;
        }
        // A lead byte without its second byte ends the text; reading on would pass the end of the
        // array.
        if (i + 1 >= bytes.size())
            break;
        const int trail = static_cast<unsigned char>(bytes[++i]);
        // A second byte below 0x80 counts under the next lead value: 0xB0 0x40 becomes 0xB140 and
        // falls in the range of B, while 0xB0 0xA1 stays 0xB0A1, the first code of A.
        const int code = trail >= 0x80 ? lead * 256 + trail : (lead + 1) * 256 + trail;
        for (const PinyinRange &range : kPinyinRanges) {
            if (code >= range.from && code <= range.to) {
                result += QLatin1Char(range.letter);
                break;
            }
        }
    }
    return result;
}
