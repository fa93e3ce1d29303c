/*
 * Encodes 13 digits as a string of dark and light modules. The first digit has no bars of its own:
 * it picks the parity row that chooses between the L and G codes for the next six digits, while
 * the last six use the R code.
 */
#include "report/core/Ean13Symbol.h"

namespace {

// The left-half parity by the first digit: A the L code, B the G code.
constexpr const char *kParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                     "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
constexpr const char *kLCode[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char *kGCode[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                    "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char *kRCode[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                    "1001110", "1010000", "1000100", "1001000", "1110100"};

} // namespace

bool Ean13Symbol::IsGuard(int module)
{
    // The data digits take 7 modules each, so the centre pattern 01010 starts at 9 + 3 + 42 = 54
    // with dark bars at 55 and 57, and the end pattern starts at 54 + 5 + 42 = 101.
    return module == 9 || module == 11 || module == 55 || module == 57 || module == 101
        || module == 103;
}

Ean13Symbol EncodeEan13(const QString &text)
{
    if (text.size() != 13)
        return {};
    int digits[13];
    for (int i = 0; i < 13; ++i) {
        const QChar c = text.at(i);
        // An explicit range, since QChar::isDigit also accepts digits of other scripts, which
        // would index outside the tables.
        if (c < u'0' || c > u'9')
            return {};
        digits[i] = c.unicode() - u'0';
    }
    QString modules;
    modules.reserve(kEan13Modules);
    modules += QString(9, u'0') + QStringLiteral("101");
    const char *parity = kParity[digits[0]];
    for (int i = 1; i <= 6; ++i)
        modules += QLatin1StringView(parity[i - 1] == 'A' ? kLCode[digits[i]] : kGCode[digits[i]]);
    modules += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        modules += QLatin1StringView(kRCode[digits[i]]);
    modules += QStringLiteral("101") + QString(9, u'0');
    return {modules};
}
