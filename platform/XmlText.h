#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Characters XML 1.0 cannot carry are left out of every document the program writes: control
// characters other than tab, line feed and carriage return, the non-characters U+FFFE and U+FFFF,
// and surrogates without their pair. A reader would stop at them, so one such character in a
// stored value would stop a whole reply or export.
// Whether text holds none of them.
bool IsXmlCarriable(QStringView text);
// text without them; *changed (when given) tells whether any was left out.
QString XmlCarriableText(QStringView text, bool *changed = nullptr);

// Whether the text can stand as the name of an XML element (XML 1.0, fifth edition).
bool IsXmlElementName(QStringView name);

// Whether the code point is a character XML 1.0 can carry.
inline bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the bytes are valid UTF-8 (shortest forms) of characters XML can carry. Inline: the
// fast XML reader checks every text and attribute with it.
inline bool IsXmlCarriableUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                return false;
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length, its shortest form, and the character XML may carry.
        int length;
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || !IsXmlChar(c))
            return false;
        i += length;
    }
    return true;
}
