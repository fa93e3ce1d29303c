/*
 * Splits UTF-8 XML held in memory into tokens, one for each call of next(). Names, values and text
 * are kept as views of the caller's bytes, which must therefore outlive the scanner and the parts
 * made from it. The tag readers move m_pos forward and maintain m_open, the stack of open element
 * names that end tags are matched against. References are checked while scanning but resolved only
 * when a value or text is asked for. A stop is final: next() then keeps returning Stopped. The
 * helpers that read or skip a whole element are loops or short sequences over next(), so they
 * check the same rules.
 */
#include "platform/XmlScanner.h"

#include "platform/XmlShape.h"

#include "platform/XmlText.h"

#include <algorithm>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isAsciiNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isAsciiNameChar(char c)
{
    return isAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Short names compared in line (most are a letter or two).
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether the bytes are printable ASCII without '<', '&' and ']': text that needs none of the
// checks of characters, markup and references (most values of a sheet).
bool plainAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        // Unsigned, so that the bytes of non-ASCII characters compare as 0x80 and above even where
        // char is signed. Tabs and line ends fail as well, which only sends the text to the slower
        // checks.
        const uchar b = uchar(c);
        if (b < 0x20 || b >= 0x80 || b == '<' || b == '&' || b == ']')
            return false;
    }
    return true;
}

// Whether XML may carry the character at all.
// The reference at raw[at] ("&lt;", "&#10;", "&#x1F600;") as its character, with its length;
// 0 when it is none of these.
qsizetype readReference(QByteArrayView raw, qsizetype at, char32_t *c)
{
    const qsizetype semicolon = raw.indexOf(';', at);
    // A reference may span 13 bytes with its "&" and ";". A longer one, such as "&#x0000000041;"
    // with its leading zeros, counts as unreadable here.
    if (semicolon < 0 || semicolon - at > 12)
        return 0;
    const QByteArrayView name = raw.sliced(at + 1, semicolon - at - 1);
    const qsizetype length = semicolon - at + 1;
    if (name == "lt") *c = '<';
    else if (name == "gt") *c = '>';
    else if (name == "amp") *c = '&';
    else if (name == "quot") *c = '"';
    else if (name == "apos") *c = '\'';
    else if (name.size() > 1 && name.at(0) == '#') {
        const bool hex = name.at(1) == 'x';
        const QByteArrayView digits = name.sliced(hex ? 2 : 1);
        if (digits.isEmpty())
            return 0;
        char32_t value = 0;
        for (const char d : digits) {
            const int v = d >= '0' && d <= '9' ? d - '0'
                : hex && d >= 'a' && d <= 'f'  ? d - 'a' + 10
                : hex && d >= 'A' && d <= 'F'  ? d - 'A' + 10
                                               : -1;
            if (v < 0)
                return 0;
            value = value * (hex ? 16 : 10) + char32_t(v);
            // Tested after each digit, so the value cannot wrap: the largest it can reach before
            // the test is 0x10FFFF * 16 + 15, which fits in 32 bits.
            if (value > 0x10FFFF)
                return 0;
        }
        if (!IsXmlChar(value))
            return 0;
        *c = value;
    } else {
        return 0;
    }
    return length;
}

// Whether every "&" of the bytes begins a reference this reader resolves.
bool referencesValid(QByteArrayView raw)
{
    for (qsizetype at = raw.indexOf('&'); at >= 0; at = raw.indexOf('&', at + 1)) {
        char32_t c;
        if (!readReference(raw, at, &c))
            return false;
    }
    return true;
}

} // namespace

XmlScanner::XmlScanner(QByteArrayView utf8) : m_data(utf8)
{
    // The byte order mark is stepped over but stays in m_data, so positions remain offsets into
    // the caller's bytes.
    if (m_data.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

// The bytes are cut at the end only, so a position means the same in a part as in the whole
// document. Needs from <= to, and to within the bytes. The copy carries over the open names, the
// declared prefixes and the fact that the root was seen; m_partOpen keeps the names open at the
// start for the comparison at the part's end.
XmlScanner XmlScanner::part(qsizetype from, qsizetype to) const
{
    XmlScanner part = *this;
    part.m_partEnd = to < m_data.size();
    part.m_partOpen = m_open;
    part.m_data = m_data.first(to);
    part.m_pos = from;
    part.m_token = Characters;
    part.m_emptyElement = false;
    return part;
}

XmlScanner::Token XmlScanner::stop()
{
    return m_token = Stopped;
}

// For example, an attribute written as "a", a carriage return, a line feed, then "b&#10;c" reads
// as "a b", a line feed, "c": the raw pair becomes one space, while the line feed from the
// reference is kept.
QString XmlScanner::decode(QByteArrayView raw, bool attribute, bool *ok)
{
    *ok = true;
    QString text = QString::fromUtf8(raw);
    const bool blanks = attribute && (text.contains(u'\t') || text.contains(u'\n'));
    if (!text.contains(u'&') && !text.contains(u'\r') && !blanks)
        return text;
    // Line ends first ("\r\n" and a lone "\r" read as "\n"), then an attribute's blanks as spaces,
    // then the references, whose characters stay as they are.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += attribute ? u' ' : u'\n';
        } else if (attribute && (c == u'\t' || c == u'\n')) {
            out += u' ';
        } else if (c == u'&') {
            const qsizetype semicolon = text.indexOf(u';', i);
            char32_t value = 0;
            const QByteArray reference = text.mid(i, semicolon - i + 1).toLatin1();
            if (semicolon < 0 || !readReference(reference, 0, &value)) {
                *ok = false;
                return {};
            }
            // Built through UCS-4 because a character above U+FFFF, such as "&#x1F600;", takes two
            // UTF-16 units.
            const char32_t chars[] = {value};
            out += QString::fromUcs4(chars, 1);
            i = semicolon;
        } else {
            out += c;
        }
    }
    return out;
}

QString XmlScanner::attribute(QByteArrayView name) const
{
    for (const Attribute &a : m_attributes)
        if (sameBytes(a.name, name)) {
            // Not looked at afterwards: readStartTag() has already refused values whose references
            // do not resolve.
            bool ok = false;
            QString value = decode(a.value, true, &ok);
            if (value.isNull())
                value = QLatin1String(""); // present, though empty
            return value;
        }
    return QString();
}

QByteArrayView XmlScanner::rawAttribute(QByteArrayView name) const
{
    for (const Attribute &a : m_attributes)
        if (sameBytes(a.name, name)) {
            for (const char c : a.value)
                if (c == '&' || isBlank(c))
                    return {};
            return a.value;
        }
    return {};
}

QString XmlScanner::text() const
{
    bool ok = false;
    return decode(m_text, false, &ok);
}

// The result tells whether a blank stood here, which readStartTag() demands before an attribute.
// Where blanks are optional, the callers ignore it.
bool XmlScanner::skipBlanks()
{
    const qsizetype from = m_pos;
    while (m_pos < m_data.size() && isBlank(m_data.at(m_pos)))
        ++m_pos;
    return m_pos > from;
}

// A name of ASCII name characters, or one that holds others and is still a name as XML has them;
// a prefix (":") is not read here.
bool XmlScanner::readName(QByteArrayView *name)
{
    const qsizetype from = m_pos;
    // Non-ASCII bytes are taken in unjudged, since one byte does not tell the character; the
    // finished name is then checked as a whole. On failure m_pos is not moved back, as the callers
    // end in a stop.
    bool wide = false;
    while (m_pos < m_data.size()) {
        const char c = m_data.at(m_pos);
        if ((unsigned char)c >= 0x80)
            wide = true;
        else if (!(m_pos == from ? isAsciiNameStart(c) : isAsciiNameChar(c)))
            break;
        ++m_pos;
    }
    if (m_pos == from)
        return false;
    *name = m_data.sliced(from, m_pos - from);
    return !wide || (IsXmlCarriableUtf8(*name) && IsXmlElementName(QString::fromUtf8(*name)));
}

bool XmlScanner::readDeclaration()
{
    // "<?xml" and blanks, up to "?>"; only UTF-8 is read here.
    if (!m_data.sliced(m_pos).startsWith("<?xml") || m_pos + 5 >= m_data.size() || !isBlank(m_data.at(m_pos + 5)))
        return false;
    const qsizetype end = m_data.indexOf("?>", m_pos);
    if (end < 0)
        return false;
    const QByteArray declaration = m_data.sliced(m_pos + 5, end - m_pos - 5).toByteArray().toLower();
    // The declaration was lowered above, so "UTF-8" matches in either case. One that names no
    // encoding passes, because UTF-8 is what XML assumes then.
    const qsizetype encoding = declaration.indexOf("encoding");
    if (encoding >= 0 && !declaration.sliced(encoding).contains("utf-8"))
        return false;
    if (!IsXmlCarriableUtf8(declaration) || declaration.contains('<') || declaration.contains('&'))
        return false;
    m_pos = end + 2;
    return true;
}

bool XmlScanner::readStartTag()
{
    ++m_pos; // "<"
    QByteArrayView name;
    if (!readName(&name) || m_pos >= m_data.size())
        return false;
    // An empty stack means this element would be a root, and a document has just one.
    if (m_open.isEmpty()) {
        if (m_rootSeen)
            return false;
        m_rootSeen = true;
    }
    // Tested before the name is pushed, so the stack never grows past the bound.
    if (m_open.size() >= XmlShapeBound().depth)
        return false;
    m_attributes.clear();
    while (true) {
        const bool blanks = skipBlanks();
        if (m_pos >= m_data.size())
            return false;
        if (m_data.at(m_pos) == '>') {
            ++m_pos;
            break;
        }
        if (m_data.at(m_pos) == '/') {
            if (m_pos + 1 >= m_data.size() || m_data.at(m_pos + 1) != '>')
                return false;
            m_pos += 2;
            // The name is still pushed on m_open below, as for an ordinary start tag; the
            // following next() takes it off again and reports the end, so callers see "<x/>" just
            // like "<x></x>".
            m_emptyElement = true;
            break;
        }
        // An attribute, after a blank: a plain name, a namespace declaration ("xmlns:r"), or a
        // name with a prefix declared before ("xml:space", "x14ac:dyDescent").
        Attribute attribute;
        if (!blanks || !readName(&attribute.name) || m_pos >= m_data.size())
            return false;
        if (m_data.at(m_pos) == ':') {
            const QByteArrayView prefix = attribute.name;
            ++m_pos;
            QByteArrayView local;
            if (!readName(&local))
                return false;
            // Each prefixed name is looked up among those declared: as many as one element may
            // have attributes, no more.
            if (prefix == "xmlns" && m_prefixes.size() >= XmlShapeBound().attributes)
                return false;
            // Prefixes become known in reading order, so one used ahead of its declaration within
            // the same tag stops the scanner. "xml" needs no declaration.
            if (prefix == "xmlns")
                m_prefixes.append(local);
            else if (prefix != "xml" && !m_prefixes.contains(prefix))
                return false;
            // Both views point into m_data, so their addresses give the offset and length of the
            // full name, colon included, as in "xml:space".
            attribute.name = m_data.sliced(prefix.data() - m_data.data(), local.data() + local.size() - prefix.data());
        }
        skipBlanks();
        if (m_pos >= m_data.size() || m_data.at(m_pos) != '=')
            return false;
        ++m_pos;
        skipBlanks();
        if (m_pos >= m_data.size() || (m_data.at(m_pos) != '"' && m_data.at(m_pos) != '\''))
            return false;
        // The value ends at the same kind of quote that opened it; the other kind may stand
        // inside.
        const char quote = m_data.at(m_pos++);
        const qsizetype end = m_data.indexOf(quote, m_pos);
        if (end < 0)
            return false;
        attribute.value = m_data.sliced(m_pos, end - m_pos);
        m_pos = end + 1;
        // Plain values skip the three searches. A value that is not plain is not yet wrong: a "]",
        // a tab or an accented letter passes them.
        if (!plainAscii(attribute.value)
            && (attribute.value.contains('<') || !IsXmlCarriableUtf8(attribute.value) || !referencesValid(attribute.value)))
            return false;
        // Each attribute is compared with those before it: past the bound of the program's
        // documents (XmlShapeBound) the reader stops, and its caller's reader refuses the shape.
        if (m_attributes.size() >= XmlShapeBound().attributes)
            return false;
        for (const Attribute &other : std::as_const(m_attributes))
            if (sameBytes(other.name, attribute.name))
                return false;
        m_attributes.append(attribute);
    }
    m_name = name;
    m_open.append(name);
    return true;
}

bool XmlScanner::readEndTag()
{
    m_pos += 2; // "</"
    QByteArrayView name;
    if (!readName(&name))
        return false;
    skipBlanks();
    // Elements must close in the reverse order of opening, so only the innermost open name is
    // accepted.
    if (m_pos >= m_data.size() || m_data.at(m_pos) != '>' || m_open.isEmpty() || !sameBytes(m_open.last(), name))
        return false;
    ++m_pos;
    m_name = name;
    m_open.removeLast();
    return true;
}

XmlScanner::Token XmlScanner::next()
{
    while (true) {
        if (m_token == Stopped)
            return Stopped;
        // Comes before the end-of-data test, since an end may still be owed when the bytes are
        // used up: "<x/>" alone gives StartElement, EndElement, EndDocument.
        if (m_emptyElement) {
            m_emptyElement = false;
            m_name = m_open.takeLast();
            return m_token = EndElement;
        }
        if (m_pos >= m_data.size()) {
            // The sizes are compared first because std::equal reads as many names from m_partOpen
            // as m_open has. Names are compared by their bytes, as the views may point to
            // different places.
            if (m_partEnd)
                return m_open.size() == m_partOpen.size()
                        && std::equal(m_open.cbegin(), m_open.cend(), m_partOpen.cbegin(), sameBytes)
                    ? m_token = EndDocument
                    : stop();
            // A text without a root element stops here rather than counting as an empty document.
            return m_open.isEmpty() && m_rootSeen ? m_token = EndDocument : stop();
        }
        if (m_data.at(m_pos) == '<') {
            if (m_pos + 1 >= m_data.size())
                return stop();
            const char kind = m_data.at(m_pos + 1);
            if (kind == '?') {
                // Only the declaration, before everything else.
                const qsizetype start = m_data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
                if (m_pos != start || !readDeclaration())
                    return stop();
                continue;
            }
            if (kind == '!')
                return stop();
            if (kind == '/')
                return readEndTag() ? m_token = EndElement : stop();
            return readStartTag() ? m_token = StartElement : stop();
        }
        qsizetype end = m_data.indexOf('<', m_pos);
        // Text may run to the end of the bytes; the next call then decides whether ending there is
        // allowed, as it is for blanks after the root.
        if (end < 0)
            end = m_data.size();
        m_text = m_data.sliced(m_pos, end - m_pos);
        m_pos = end;
        m_textSimple = plainAscii(m_text);
        if (!m_textSimple) {
            // The checks done here are what lets text() ignore the result of decode(). XML does
            // not allow "]]>" in text.
            if (!IsXmlCarriableUtf8(m_text) || m_text.contains("]]>") || !referencesValid(m_text))
                return stop();
            // Text that failed the plain test can still be read as written: tabs, line feeds, "]"
            // and non-ASCII characters need no replacing, only references and carriage returns do.
            m_textSimple = !m_text.contains('&') && !m_text.contains('\r');
        }
        // Judged on the bytes as written, so even a reference to a blank, such as "&#32;", stops
        // the scanner outside the root.
        if (m_open.isEmpty()) {
            // Outside the root only blanks.
            for (const char c : m_text)
                if (!isBlank(c))
                    return stop();
            continue;
        }
        return m_token = Characters;
    }
}

// An empty element and a stop both give an empty text; stopped() tells them apart.
QString XmlScanner::readElementText()
{
    // Text runs up to the next "<": an element's text is one run at most, then its end.
    QString text;
    if (next() == Characters) {
        text = this->text();
        next();
    }
    if (m_token == EndElement)
        return text;
    // The start tag has been consumed and cannot be handed back, so the stop is made lasting
    // instead of leaving the caller inside the inner element.
    if (m_token == StartElement)
        stop();
    return {};
}

// "<v>12</v>" gives the bytes "12" with *plain true; "<v>a&amp;b</v>" gives no bytes, *plain false
// and "a&b" in *text; "<v/>" gives no bytes, *plain false and an empty *text. After a stop, *text
// may still hold what stood before an inner element, so ask stopped() first.
QByteArrayView XmlScanner::readElementBytes(bool *plain, QString *text)
{
    *plain = false;
    text->clear();
    QByteArrayView bytes;
    if (next() == Characters) {
        bytes = m_text;
        *plain = m_textSimple;
        if (!*plain)
            *text = this->text();
        next();
    }
    if (m_token == EndElement)
        return *plain ? bytes : QByteArrayView();
    if (m_token == StartElement)
        stop();
    *plain = false;
    return {};
}

void XmlScanner::skipElement()
{
    // Counts the element the scanner stands on. From the start of "<a><b/>t</a>" the depth goes 1,
    // 2, 1, stays 1 over the text, then reaches 0.
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case StartElement:
            ++depth;
            break;
        case EndElement:
            --depth;
            break;
        case Characters:
            break;
        // Stopped or EndDocument: the element's end was not reached, and the token left behind
        // tells the caller so.
        default:
            return;
        }
    }
}
