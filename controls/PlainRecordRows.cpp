/*
 * Reads a record document straight from its text into columns and rows, for plainly written XML
 * only. ReadPlainRecordRows drives a PlainScanner through the root, its FIELD and its ROW
 * elements, each call starting where the last one stopped. Comments, CDATA sections, declarations
 * and prefixed names make it return false, as does malformed text. Nothing is rolled back on
 * failure, so the output lists may then hold a partial result.
 */
#include "controls/PlainRecordRows.h"

namespace {

// Nesting deeper than this is left to the stream reader.
constexpr int kPlainDepth = 32;

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Name characters every reader takes: ASCII letters, digits, "_", "-", ".", and the CJK and
// compatibility ranges. A name starts with a letter, "_" or a CJK character.
bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'
        || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF);
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// Both views point into the scanned text and are valid only as long as it is.
struct Attribute {
    QStringView name;
    QStringView raw; // the value as written, between its quotes
};

// One Tag can be reused for many elements, because startTag clears the attributes and the empty
// flag.
struct Tag {
    QStringView name;
    QList<Attribute> attributes;
    bool empty = false; // "<name/>"
};

// A forward-only cursor over text it does not own. A method that returns false may leave the
// cursor partway through a construct, so the caller has to give up and not try another reading
// from there.
class PlainScanner {
public:
    explicit PlainScanner(QStringView text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    // "<name attributes>" or "<name attributes/>" at the current place.
    bool startTag(Tag *tag)
    {
        if (peek(0) != u'<')
            return false;
        ++m_at;
        if (!name(&tag->name))
            return false;
        tag->attributes.clear();
        tag->empty = false;
        for (;;) {
            // An attribute needs white space before it, so <a b="1"c="2"> is refused, while ">"
            // and "/>" may follow directly.
            const bool spaced = skipSpaces();
            const char16_t c = peek(0);
            if (c == u'>') {
                ++m_at;
                return true;
            }
            if (c == u'/') {
                if (peek(1) != u'>')
                    return false;
                m_at += 2;
                tag->empty = true;
                return true;
            }
            Attribute attribute;
            if (!spaced || !name(&attribute.name))
                return false;
            skipSpaces();
            if (peek(0) != u'=')
                return false;
            ++m_at;
            skipSpaces();
            const char16_t quote = peek(0);
            if (quote != u'"' && quote != u'\'')
                return false;
            // The increment steps over the opening quote, so the view starts at the first
            // character of the value.
            const QChar *from = ++m_at;
            while (m_at < m_end && m_at->unicode() != quote)
                ++m_at;
            if (m_at == m_end)
                return false;
            attribute.raw = QStringView(from, m_at - from);
            ++m_at;
            // Checking references here lets intAttribute decode the value later without testing
            // for errors.
            if (!plainValue(attribute.raw))
                return false;
            // XML forbids a repeated attribute name, so the tag is refused and no value is chosen.
            for (const Attribute &other : std::as_const(tag->attributes))
                if (other.name == attribute.name)
                    return false;
            tag->attributes.append(attribute);
        }
    }

    bool atEndTag() const { return peek(0) == u'<' && peek(1) == u'/'; }

    // "</name>" closing the element of that name.
    bool endTag(QStringView expected)
    {
        if (!atEndTag())
            return false;
        m_at += 2;
        QStringView closing;
        if (!name(&closing) || closing != expected)
            return false;
        skipSpaces();
        if (peek(0) != u'>')
            return false;
        ++m_at;
        return true;
    }

    // The character data of an element without child elements, up to and with its end tag.
    bool text(QString *out, QStringView element)
    {
        // Start of the run not yet copied. For "a&amp;b" the loop appends "a", then "&", and the
        // code after it appends "b". Since this path appends, out must be empty on entry.
        const QChar *from = m_at;
        bool whole = true; // no reference met: the text is one run
        for (;;) {
            if (m_at == m_end)
                return false;
            const char16_t c = m_at->unicode();
            // This "<" has to open the element's own end tag; a child element makes endTag below
            // fail.
            if (c == u'<')
                break;
            if (c == u'&') {
                whole = false;
                out->append(from, m_at - from);
                if (!reference(out))
                    return false;
                from = m_at;
                continue;
            }
            if (!plainTextChar(c))
                return false;
            ++m_at;
        }
        if (whole) {
            // An element without text leaves out untouched.
            if (m_at != from)
                *out = QString(from, m_at - from);
        } else {
            out->append(from, m_at - from);
        }
        return endTag(element);
    }

    // The rest of an element whose start tag was read: its text and child elements.
    bool skipRest(const Tag &tag, int depth = 0)
    {
        // "<name/>" has no end tag, so there is nothing to move past.
        if (tag.empty)
            return true;
        // Each nested element is one more recursive call, so this bounds the stack: an element
        // with content at depth 33 is refused.
        if (depth > kPlainDepth)
            return false;
        QString ignored;
        for (;;) {
            while (m_at < m_end && m_at->unicode() != u'<') {
                if (m_at->unicode() == u'&') {
                    ignored.clear();
                    if (!reference(&ignored))
                        return false;
                    // reference() has already moved past the ";", so the step below must not run
                    // as well.
                    continue;
                }
                if (!plainTextChar(m_at->unicode()))
                    return false;
                ++m_at;
            }
            if (atEndTag())
                return endTag(tag.name);
            // At the end of the text startTag fails, which ends the loop for an element that is
            // never closed.
            Tag child;
            if (!startTag(&child) || !skipRest(child, depth + 1))
                return false;
        }
    }

    static bool hasAttribute(const Tag &tag, QStringView name)
    {
        for (const Attribute &attribute : tag.attributes)
            if (attribute.name == name)
                return true;
        return false;
    }

    // The value of the tag's attribute read as an integer as the stream reader's callers read it.
    static int intAttribute(const Tag &tag, QStringView name)
    {
        // A missing attribute and one that is not a number both read as 0; hasAttribute tells
        // whether it was there.
        for (const Attribute &attribute : tag.attributes) {
            if (attribute.name != name)
                continue;
            if (!attribute.raw.contains(u'&'))
                return attribute.raw.toInt();
            QString value;
            PlainScanner scanner(attribute.raw);
            while (scanner.m_at < scanner.m_end) {
                if (scanner.m_at->unicode() == u'&') {
                    // The result can be ignored, since startTag accepted the value only with
                    // well-formed references. "&#49;2" becomes "12" and reads as 12.
                    scanner.reference(&value);
                } else {
                    value.append(*scanner.m_at);
                    ++scanner.m_at;
                }
            }
            return QStringView(value).toInt();
        }
        return 0;
    }

private:
    char16_t peek(qsizetype ahead) const
    {
        // Past the end this gives 0, which equals none of the characters tested for, so callers
        // need no bounds check of their own.
        return m_end - m_at > ahead ? m_at[ahead].unicode() : 0;
    }

    bool skipSpaces()
    {
        const QChar *from = m_at;
        while (m_at < m_end && isSpace(m_at->unicode()))
            ++m_at;
        return m_at != from;
    }

    bool name(QStringView *out)
    {
        const QChar *from = m_at;
        if (m_at == m_end || !isNameStart(m_at->unicode()))
            return false;
        // Stops at ":", which no caller accepts next, so a prefixed name is refused.
        while (m_at < m_end && isNameChar(m_at->unicode()))
            ++m_at;
        *out = QStringView(from, m_at - from);
        return true;
    }

    // A character that reads as itself in character data: no raw carriage return (readers turn it
    // into a line feed), no ">" (never written bare; it could close "]]>"), no character a reader
    // refuses or a lone surrogate it would convert.
    bool plainTextChar(char16_t c)
    {
        if (c >= 0x20 && c < 0xD800)
            return c != u'>';
        if (c == u'\n' || c == u'\t')
            return true;
        if (c >= 0xD800 && c <= 0xDBFF) { // a pair is one character
            const char16_t low = peek(1);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Moves onto the second half of the pair; the caller's own step then passes it. This
            // is why the method is not const.
            ++m_at;
            return true;
        }
        // A low surrogate without its high half reaches this line and fails, as do 0xFFFE and
        // 0xFFFF.
        return c >= 0xE000 && c < 0xFFFE;
    }

    // An attribute value that reads as written but for its references: no "<", no raw tab or
    // line break (readers turn them into spaces), well-formed references and characters only.
    static bool plainValue(QStringView raw)
    {
        PlainScanner scanner(raw);
        QString ignored;
        while (scanner.m_at < scanner.m_end) {
            const char16_t c = scanner.m_at->unicode();
            if (c == u'&') {
                ignored.clear();
                if (!scanner.reference(&ignored))
                    return false;
                continue;
            }
            // A raw carriage return and a bare ">" are refused here too, through plainTextChar.
            if (c == u'<' || c == u'\t' || c == u'\n' || !scanner.plainTextChar(c))
                return false;
            ++scanner.m_at;
        }
        return true;
    }

    // A predefined entity or character reference at "&", appended as its character.
    bool reference(QString *out)
    {
        ++m_at;
        const QChar *from = m_at;
        // The search for ";" covers at most 12 characters of body, so a stray "&" does not scan
        // the rest of the text.
        while (m_at < m_end && m_at->unicode() != u';' && m_at - from < 12)
            ++m_at;
        if (m_at == m_end || m_at->unicode() != u';')
            return false;
        const QStringView body(from, m_at - from);
        ++m_at;
        if (body == u"lt")
            out->append(u'<');
        else if (body == u"gt")
            out->append(u'>');
        else if (body == u"amp")
            out->append(u'&');
        else if (body == u"quot")
            out->append(u'"');
        else if (body == u"apos")
            out->append(u'\'');
        else if (body.size() > 1 && body.front() == u'#')
            return characterReference(body.mid(1), out);
        else
            return false;
        return true;
    }

    static bool characterReference(QStringView digits, QString *out)
    {
        int base = 10;
        // The caller makes sure there is at least one character, so front() is valid. For "x4E2D"
        // the base becomes 16 and code runs 4, 78, 1250, 20013.
        if (digits.front() == u'x') {
            base = 16;
            digits = digits.mid(1);
        }
        if (digits.isEmpty())
            return false;
        char32_t code = 0;
        for (const QChar digit : digits) {
            const char16_t d = digit.unicode();
            int value;
            if (d >= u'0' && d <= u'9')
                value = d - u'0';
            else if (base == 16 && d >= u'a' && d <= u'f')
                value = d - u'a' + 10;
            else if (base == 16 && d >= u'A' && d <= u'F')
                value = d - u'A' + 10;
            else
                return false;
            code = code * base + value;
            // Testing after each digit keeps code small enough that the next multiplication cannot
            // overflow, however many digits follow.
            if (code > 0x10FFFF)
                return false;
        }
        // The characters XML 1.0 allows: surrogates and most control characters fail. "&#13;" is
        // accepted although a raw carriage return is not, because readers leave the reference
        // unchanged.
        const bool valid = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
            || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
        if (!valid)
            return false;
        const char32_t one[] = {code};
        // A code above 0xFFFF is appended as a surrogate pair.
        out->append(QString::fromUcs4(one, 1));
        return true;
    }

    const QChar *m_at;
    const QChar *m_end;
};

// The cells are named after the columns: their names are shared, not copied.
QString cellName(QStringView name, const QList<DataReplyColumn> &columns, qsizetype at)
{
    // Cells written in column order match at their own index at once; a row that omits or reorders
    // cells falls back to the search, and an unknown name gets its own copy.
    if (at < columns.size() && columns.at(at).name == name)
        return columns.at(at).name;
    for (const DataReplyColumn &column : columns)
        if (column.name == name)
            return column.name;
    return name.toString();
}

} // namespace

bool ReadPlainRecordRows(QStringView xml, QList<DataReplyColumn> *columns, QList<RecordRow> *rows)
{
    columns->clear();
    rows->clear();
    PlainScanner scanner(xml);
    Tag root;
    if (!scanner.startTag(&root))
        return false;
    // A root such as "<R/>" is a valid document without columns or rows.
    if (root.empty)
        return true;
    Tag tag;
    Tag inner;
    // startTag does not skip white space, so a document indented between these elements is
    // refused. The same holds inside FIELD and ROW.
    while (!scanner.atEndTag()) {
        if (!scanner.startTag(&tag))
            return false;
        // An empty FIELD falls through to skipRest, which accepts it at once.
        if (tag.name == u"FIELD" && !tag.empty) {
            while (!scanner.atEndTag()) {
                if (!scanner.startTag(&inner))
                    return false;
                if (inner.name != u"COL") {
                    if (!scanner.skipRest(inner))
                        return false;
                    continue;
                }
                DataReplyColumn column;
                column.type = PlainScanner::intAttribute(inner, u"TYPE");
                column.attr = PlainScanner::intAttribute(inner, u"ATTR");
                // The flags keep an absent attribute apart from one written as 0, since both read
                // as 0 above.
                column.hasType = PlainScanner::hasAttribute(inner, u"TYPE");
                column.hasAttr = PlainScanner::hasAttribute(inner, u"ATTR");
                if (!inner.empty && !scanner.text(&column.name, inner.name))
                    return false;
                columns->append(std::move(column));
            }
            if (!scanner.endTag(tag.name))
                return false;
        } else if (tag.name == u"ROW") {
            RecordRow row;
            row.childCount = PlainScanner::intAttribute(tag, u"CNT");
            if (!tag.empty) {
                // The columns are known here only when FIELD came before the rows; otherwise
                // nothing is reserved and the cells keep names of their own.
                row.cells.reserve(columns->size());
                while (!scanner.atEndTag()) {
                    if (!scanner.startTag(&inner))
                        return false;
                    DataReplyCell cell;
                    // The number of cells read so far is this cell's index, the first place
                    // cellName looks.
                    cell.name = cellName(inner.name, *columns, row.cells.size());
                    if (!inner.empty && !scanner.text(&cell.text, inner.name))
                        return false;
                    row.cells.append(std::move(cell));
                }
                if (!scanner.endTag(tag.name))
                    return false;
            }
            // An empty ROW is added too, with its child count and no cells.
            rows->append(std::move(row));
        } else if (!scanner.skipRest(tag)) {
            return false;
        }
    }
    return scanner.endTag(root.name);
}
