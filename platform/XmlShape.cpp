/*
 * Walks a document's text once from markup to markup, keeping a count of open elements and
 * stopping at the first one that breaks the bound. Both public overloads hand their text to one
 * template, which skips comments, CDATA, processing instructions and declarations whole, so a "<"
 * inside them does not count as an element. No tree is built and names are not matched.
 */
#include "platform/XmlShape.h"

#include <string>

namespace {

// Where the text from at starts with what (ASCII), compared character by character.
template <typename Char>
bool startsAt(const Char *text, qsizetype size, qsizetype at, const char *what)
{
    for (qsizetype k = 0; what[k]; ++k)
        if (at + k >= size || text[at + k] != Char(what[k]))
            return false;
    return true;
}

// The position just after the first what at or after from, or size when there is none.
template <typename Char>
qsizetype after(const Char *text, qsizetype size, qsizetype from, const char *what)
{
    // Callers pass a position beyond the opener, so the dashes of "<!-->" cannot also serve as its
    // end. A missing terminator yields size, which ends the walk.
    for (qsizetype at = from; at < size; ++at)
        if (text[at] == Char(what[0]) && startsAt(text, size, at, what))
            return at + qsizetype(std::char_traits<char>::length(what));
    return size;
}

template <typename Char>
QString shapeRefusal(const Char *text, qsizetype size, const XmlShapeBound &bound)
{
    int depth = 0;
    qsizetype i = 0;
    while (i < size) {
        if (text[i] != Char('<')) {
            ++i;
            continue;
        }
        // Both longer openers must be tested before "<!", which is a prefix of each.
        if (startsAt(text, size, i, "<!--")) {
            i = after(text, size, i + 4, "-->");
        } else if (startsAt(text, size, i, "<![CDATA[")) {
            i = after(text, size, i + 9, "]]>");
        } else if (startsAt(text, size, i, "<?")) {
            i = after(text, size, i + 2, "?>");
        } else if (startsAt(text, size, i, "<!")) {
            // A declaration, with an internal subset in brackets and quoted texts.
            int brackets = 0;
            Char quote = 0;
            for (++i; i < size; ++i) {
                const Char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == Char('"') || c == Char('\'')) {
                    quote = c;
                } else if (c == Char('[')) {
                    ++brackets;
                } else if (c == Char(']')) {
                    // A ">" inside the subset, as in "[<!ELEMENT a ANY>]", does not end the
                    // declaration because brackets is still 1.
                    --brackets;
                } else if (c == Char('>') && brackets <= 0) {
                    break;
                }
            }
            ++i;
        } else if (startsAt(text, size, i, "</")) {
            --depth;
            i = after(text, size, i + 2, ">");
        } else {
            // Counted before the tag is read, so an empty element needs a free level too: with a
            // depth of 2, "<a><b><c/>" is refused at c.
            if (++depth > bound.depth)
                return QStringLiteral("嵌套超过%1层").arg(bound.depth);
            int attributes = 0;
            Char quote = 0;
            qsizetype j = i + 1;
            for (; j < size; ++j) {
                const Char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == Char('"') || c == Char('\'')) {
                    quote = c;
                } else if (c == Char('=')) {
                    // Each "=" outside quotes stands for one attribute: a="x=y" b='>' counts 2,
                    // and the quoted ">" does not end the tag.
                    if (++attributes > bound.attributes)
                        return QStringLiteral("一个元素的属性超过%1个").arg(bound.attributes);
                } else if (c == Char('>')) {
                    break;
                }
            }
            if (j < size && text[j - 1] == Char('/'))
                --depth; // "<x/>"
            i = j + 1;
        }
    }
    return {};
}

} // namespace

QString XmlShapeRefusal(QStringView document, const XmlShapeBound &bound)
{
    return shapeRefusal(document.utf16(), document.size(), bound);
}

// Bytes can be compared directly: the markup sought is ASCII, and every byte of a multi-byte UTF-8
// character is 0x80 or above.
QString XmlShapeRefusal(QByteArrayView utf8, const XmlShapeBound &bound)
{
    return shapeRefusal(utf8.data(), utf8.size(), bound);
}
