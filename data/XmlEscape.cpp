/*
 * Escapes text by copying unchanged runs whole and putting an entity or character reference
 * between them. Text holding characters XML cannot carry is filtered first, so the escaping loop
 * never has to drop anything.
 */
#include "data/XmlEscape.h"

#include "platform/XmlText.h"

namespace {

void appendEscaped(QString &out, QStringView text, XmlEscaping escaping)
{
    const QChar *data = text.data();
    const qsizetype size = text.size();
    const bool attribute = escaping == XmlEscaping::Attribute;
    qsizetype plain = 0; // the start of the run not yet appended
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        // Letters and surrogate halves lie in this range, so most text skips the switch.
        if (c > u'>' && c < 0xFFFE)
            continue;
        QLatin1StringView reference;
        switch (c) {
        case u'<':
            reference = QLatin1StringView("&lt;");
            break;
        case u'>':
            reference = QLatin1StringView("&gt;");
            break;
        case u'&':
            reference = QLatin1StringView("&amp;");
            break;
        case u'"':
            reference = QLatin1StringView("&quot;");
            break;
        case u'\t':
            // This continue belongs to the loop: the character stays in the open run and is copied
            // as it is.
            if (!attribute)
                continue;
            reference = QLatin1StringView("&#9;");
            break;
        case u'\n':
            if (!attribute)
                continue;
            reference = QLatin1StringView("&#10;");
            break;
        case u'\r':
            if (escaping == XmlEscaping::Characters)
                continue;
            reference = QLatin1StringView("&#13;");
            break;
        default:
            continue;
        }
        // For "a<b" the step at i = 1 appends "a" and "&lt;" and sets plain to 2; the append after
        // the loop adds "b".
        out.append(data + plain, i - plain);
        out.append(reference);
        plain = i + 1;
    }
    out.append(data + plain, size - plain);
}

} // namespace

void AppendXmlEscaped(QString &out, QStringView text, XmlEscaping escaping)
{
    if (IsXmlCarriable(text))
        appendEscaped(out, text, escaping);
    else
        appendEscaped(out, XmlCarriableText(text), escaping);
}
