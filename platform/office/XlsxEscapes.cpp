/*
 * Recognises _xHHHH_ sequences in UTF-16 or UTF-8 text, decodes them, and protects literal ones.
 * The public functions search for "_x" and let escapeAt confirm the full shape, so that decoding
 * and protecting agree on what an escape is.
 */
#include "platform/office/XlsxEscapes.h"

namespace office {

namespace {

constexpr qsizetype kEscapeLength = 7; // _xHHHH_

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

template <typename Text>
bool escapeAt(Text text, qsizetype i)
{
    // The length test comes first and keeps the indexes up to i + 6 in bounds.
    if (i + kEscapeLength > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHex(char16_t(uchar(text[k]))))
            return false;
    return true;
}

bool escapeAt(QStringView text, qsizetype i)
{
    if (i + kEscapeLength > text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHex(text[k].unicode()))
            return false;
    return true;
}

} // namespace

bool HasXlsxEscape(QStringView text)
{
    // Moves on by one after a miss, so the escape inside "_x_x0041_" is still found.
    for (qsizetype i = text.indexOf(u"_x"); i >= 0; i = text.indexOf(u"_x", i + 1))
        if (escapeAt(text, i))
            return true;
    return false;
}

bool HasXlsxEscape(QByteArrayView utf8)
{
    for (qsizetype i = utf8.indexOf("_x"); i >= 0; i = utf8.indexOf("_x", i + 1))
        if (escapeAt(utf8, i))
            return true;
    return false;
}

QString DecodeXlsxEscapes(QStringView text)
{
    QString decoded;
    decoded.reserve(text.size());
    qsizetype from = 0;
    // The body moves i itself: one past a miss, seven past an escape. Decoded characters are not
    // scanned again, so "_x005F_x000D_" gives "_x000D_" and no carriage return.
    for (qsizetype i = text.indexOf(u"_x"); i >= 0; i = text.indexOf(u"_x", i)) {
        if (!escapeAt(text, i)) {
            ++i;
            continue;
        }
        decoded += text.sliced(from, i - from);
        decoded += QChar(char16_t(text.sliced(i + 2, 4).toUShort(nullptr, 16)));
        i += kEscapeLength;
        from = i;
    }
    decoded += text.sliced(from);
    return decoded;
}

QString ProtectXlsxEscapes(const QString &text)
{
    if (!HasXlsxEscape(text))
        return text;
    QString protectedText;
    protectedText.reserve(text.size() + 12);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The text's own underscore, appended next, closes the inserted escape. In "_x0041_x0042_"
        // the shared underscore starts a second escape and is protected too.
        if (escapeAt(QStringView(text), i))
            protectedText += u"_x005F";
        protectedText += text[i];
    }
    return protectedText;
}

} // namespace office
