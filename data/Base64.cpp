/*
 * Converts bytes to Base64 text and back by shifting 24-bit groups. One alphabet string drives the
 * encoding, and the decode table built from it at compile time serves both the tolerant
 * DecodeBase64 and the strict IsStrictBase64. Texts pass through GBK bytes, and the two zero bytes
 * TextToBase64 appends come back as data when its result is decoded.
 */
#include "data/Base64.h"

#include "platform/TextConvert.h"
#include "foundation/NumberText.h"

#include <array>
#include <climits>
#include <utility>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte in the alphabet, -1 for bytes outside it.
constexpr std::array<signed char, 256> MakeDecodeTable()
{
    std::array<signed char, 256> table{};
    for (auto &entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr std::array<signed char, 256> kDecodeTable = MakeDecodeTable();

} // namespace

QString EncodeBase64(const QByteArray &bytes)
{
    const qsizetype count = bytes.size();
    if (count == 0)
        return QString();
    QString out;
    // Each started group of three bytes takes four characters: 1 byte gives 4, 3 give 4 and 4 give
    // 8.
    out.resize((count + 2) / 3 * 4);
    QChar *dst = out.data();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype i = 0;
    for (; i + 3 <= count; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, which gives
        // 19, 22, 5, 46 and so "TWFu".
        const unsigned v = (unsigned(src[i]) << 16) | (unsigned(src[i + 1]) << 8) | src[i + 2];
        *dst++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *dst++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *dst++ = QLatin1Char(kAlphabet[(v >> 6) & 63]);
        *dst++ = QLatin1Char(kAlphabet[v & 63]);
    }
    const qsizetype rest = count - i;
    if (rest > 0) {
        // The missing bytes count as zero bits: "M" gives 19 and 16, hence "TQ==", and "Ma" gives
        // "TWE=".
        unsigned v = unsigned(src[i]) << 16;
        if (rest == 2)
            v |= unsigned(src[i + 1]) << 8;
        *dst++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *dst++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *dst++ = rest == 2 ? QLatin1Char(kAlphabet[(v >> 6) & 63]) : QLatin1Char('=');
        *dst++ = QLatin1Char('=');
    }
    return out;
}

bool IsStrictBase64(QStringView text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    const qsizetype padding = text.endsWith(u"==") ? 2 : text.endsWith(u'=') ? 1 : 0;
    const qsizetype data = text.size() - padding;
    for (qsizetype i = 0; i < data; ++i) {
        const char16_t c = text[i].unicode();
        // The comparison with 127 comes first and keeps the index inside the table. A "=" before
        // the padding has the value -1 and fails here.
        if (c > 127 || kDecodeTable[c] < 0)
            return false;
    }
    if (padding == 0)
        return true;
    // The last character before the padding carries 4 (one "=" gone: 2) bits past the bytes.
    const int last = kDecodeTable[text[data - 1].unicode()];
    // "TQ==" passes because Q is 16, whose low four bits are zero. "TR==" would decode to the same
    // byte, but R is 17, so it is refused.
    return (last & (padding == 2 ? 0x0F : 0x03)) == 0;
}

QByteArray DecodeBase64(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    // The text goes through the ANSI code page with two zero bytes appended, as the system's
    // ToMultiByte does; those bytes are outside the alphabet and so skipped.
    QByteArray ansi = toGbk(text);
    ansi.append('\0').append('\0');
    const int n = int(qMin<qsizetype>(ansi.size(), INT_MAX));

    QByteArray out;
    out.reserve(qMax(0, Base64DecodedLength(n)));
    unsigned group = 0;
    int valid = 0;
    for (const char c : std::as_const(ansi)) {
        const int value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        group = (group << 6) | unsigned(value);
        if (++valid == 4) {
            out.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
            group = 0;
            valid = 0;
        }
    }
    // Two characters hold 12 bits and the last 4 are dropped: "TQ" is 1232, and 1232 >> 4 is 77,
    // "M". Three hold 18 bits and lose 2.
    if (valid == 2) {
        out.append(char(group >> 4));
    } else if (valid == 3) {
        out.append(char(group >> 10)).append(char(group >> 2));
    }
    return out;
}

QString TextToBase64(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QByteArray ansi = toGbk(text);
    // "A" becomes the bytes 41 00 00 and so "QQAA".
    ansi.append('\0').append('\0');
    return EncodeBase64(ansi);
}
