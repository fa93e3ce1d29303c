/*
 * Decides which UTF-16 text may go into XML and which names may stand for elements. The check and
 * the filter step through text with the same helper, so what the filter returns passes the check.
 * Names are judged separately, by code point.
 */
#include "platform/XmlText.h"

#include <QList>

namespace {

// The length of the carriable character at i (2 for a surrogate pair), or 0 when XML cannot
// carry it.
qsizetype carriableAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c >= 0x20 && c < 0xD800)
        return 1;
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return 1;
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
        return 0;
    // Only surrogates remain after this test, since U+FFFE and U+FFFF were turned away above.
    if (c >= 0xE000)
        return 1;
    // A high surrogate counts with the low one after it; any other surrogate is alone.
    if (c < 0xDC00 && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 0;
}

// The gaps are deliberate exclusions, such as U+00D7 and U+00F7. A colon is in neither this set
// nor isNameChar, so a prefixed name like "a:b" is refused.
bool isNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
        || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool IsXmlElementName(QStringView name)
{
    if (name.isEmpty())
        return false;
    // Code points, not UTF-16 units, so that a character above U+FFFF is tested whole. The first
    // must be a name start: "a1" passes, "1a" does not.
    const QList<uint> chars = name.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i)
        if (!(i == 0 ? isNameStart(chars.at(i)) : isNameChar(chars.at(i))))
            return false;
    return true;
}

bool IsXmlCarriable(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = carriableAt(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QString XmlCarriableText(QStringView text, bool *changed)
{
    QString out;
    out.reserve(text.size());
    bool left = false;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = carriableAt(text, i);
        if (length == 0) {
            left = true;
            // Skips a single unit, so a character following a lone high surrogate is still judged
            // and kept.
            ++i;
            continue;
        }
        out.append(text.mid(i, length));
        i += length;
    }
    // Written in both cases, so the caller need not initialise it.
    if (changed)
        *changed = left;
    return out;
}
