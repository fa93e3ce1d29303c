#include "platform/XmlText.h"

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
    if (c >= 0xE000)
        return 1;
    // A high surrogate counts with the low one after it; any other surrogate is alone.
    if (c < 0xDC00 && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 0;
}

} // namespace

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
            ++i;
            continue;
        }
        out.append(text.mid(i, length));
        i += length;
    }
    if (changed)
        *changed = left;
    return out;
}
