/*
 * Judges what type of value a reference inside SQL text stands for, from the tokens right beside
 * it. A Reader looks to the left and to the right of the reference, follows a comparison to its
 * other operand or a bracket to its list, and then weighs the two findings. A caller-supplied
 * predicate says which positions are code, so that characters inside literals and comments are not
 * taken for operators. The bracket map is built once per text and list readings are kept, so many
 * references in one text can share a ValuePlaceReader.
 */
#include "foundation/ValuePlace.h"

#include "platform/SqlLexer.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

bool isArithmetic(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'%' || c == u'^';
}

// Callers take a whole run of these characters as one operator, which covers "<=", "<>" and "!="
// without listing them.
bool isComparison(QChar c)
{
    return c == u'<' || c == u'>' || c == u'=' || c == u'!';
}

// The characters that open a reference. A word right after one is a name, so a reference named
// like a keyword does not end an operand.
bool isMarker(QChar c)
{
    return c == u'?' || c == u'~';
}

// Functions that compute with numbers: an argument of theirs is a number.
const QStringList &numberArguments()
{
    // Names in these lists must be lower case: the words looked up are lowered first and the
    // comparison is case-sensitive.
    static const QStringList names = {
        QStringLiteral("abs"),   QStringLiteral("round"),   QStringLiteral("ceil"),    QStringLiteral("ceiling"),
        QStringLiteral("floor"), QStringLiteral("trunc"),   QStringLiteral("sqrt"),    QStringLiteral("power"),
        QStringLiteral("pow"),   QStringLiteral("exp"),     QStringLiteral("ln"),      QStringLiteral("log"),
        QStringLiteral("log10"), QStringLiteral("mod"),     QStringLiteral("sign"),    QStringLiteral("div"),
        QStringLiteral("degrees"), QStringLiteral("radians"), QStringLiteral("sin"),   QStringLiteral("cos"),
        QStringLiteral("tan"),
    };
    return names;
}

// Functions whose result is a number: a value compared with a call of theirs is a number.
bool numberResult(const QString &name)
{
    // max and min are left to the same-type list, since their result follows their argument:
    // "max(a) = ?" says nothing about a number, while "count(a) = ?" does.
    static const QStringList names = {
        QStringLiteral("length"), QStringLiteral("char_length"), QStringLiteral("character_length"),
        QStringLiteral("octet_length"), QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("avg"),
        QStringLiteral("total"), QStringLiteral("instr"), QStringLiteral("strpos"), QStringLiteral("julianday"),
        QStringLiteral("random"), QStringLiteral("date_part"), QStringLiteral("extract"),
    };
    return names.contains(name) || numberArguments().contains(name);
}

// Functions whose arguments take one type: a number or text literal among them gives it.
const QStringList &sameTypeArguments()
{
    static const QStringList names = {
        QStringLiteral("coalesce"), QStringLiteral("greatest"), QStringLiteral("least"), QStringLiteral("nullif"),
        QStringLiteral("ifnull"),   QStringLiteral("max"),      QStringLiteral("min"),
    };
    return names;
}

// Words that end an operand of a comparison.
bool operandBoundary(const QString &word)
{
    static const QStringList words = {
        QStringLiteral("where"),  QStringLiteral("and"),    QStringLiteral("or"),      QStringLiteral("not"),
        QStringLiteral("on"),     QStringLiteral("when"),   QStringLiteral("then"),    QStringLiteral("else"),
        QStringLiteral("end"),    QStringLiteral("select"), QStringLiteral("having"),  QStringLiteral("set"),
        QStringLiteral("case"),   QStringLiteral("by"),     QStringLiteral("order"),   QStringLiteral("group"),
        QStringLiteral("limit"),  QStringLiteral("offset"), QStringLiteral("union"),   QStringLiteral("from"),
        QStringLiteral("is"),     QStringLiteral("between"), QStringLiteral("like"),   QStringLiteral("in"),
        QStringLiteral("as"),     QStringLiteral("asc"),    QStringLiteral("desc"),    QStringLiteral("except"),
        QStringLiteral("intersect"), QStringLiteral("returning"), QStringLiteral("join"), QStringLiteral("into"),
        QStringLiteral("values"), QStringLiteral("return"), QStringLiteral("if"),      QStringLiteral("escape"),
    };
    return words.contains(word);
}

// A typed literal's type word ("date '2024-03-01'"): the literal is no plain text.
bool literalType(const QString &word)
{
    return word == u"date" || word == u"time" || word == u"timestamp" || word == u"interval";
}

} // namespace

// Does the reading for ValuePlaceReader. Positions are indexes into the text, a range [s, e)
// excludes e, and the helpers only look, so a reference can be read in any order relative to the
// others.
class ValuePlaceReader::Reader {
public:
    // The predicate has been moved into m_code by the time the bracket map is built, so the map
    // must use m_code, and m_code must stay declared before m_brackets.
    Reader(const QString &text, std::function<bool(qsizetype)> code)
        : m_text(text), m_code(std::move(code)), m_brackets(text, m_code, false)
    {
    }

    // Number on either side wins, even over text: in "'a' || ? + 1" the left side says Text, the
    // right side Number, and the result is Number. After that the kinds are tried from strongest
    // to weakest, and the left side wins a tie.
    ValuePlace read(qsizetype at, qsizetype end) const
    {
        ValuePlace left = before(at);
        if (left.kind == ValuePlace::Number)
            return left;
        ValuePlace right = after(end);
        if (right.kind == ValuePlace::Number)
            return right;
        for (const ValuePlace::Kind kind : {ValuePlace::Text, ValuePlace::NumberIfReads, ValuePlace::Peer})
            for (const ValuePlace &side : {left, right})
                if (side.kind == kind)
                    return side;
        return {};
    }

private:
    // Positions outside the text count as not code, and at() gives a null character there, so
    // looking one or two places past either end needs no check by the caller.
    bool code(qsizetype i) const { return i >= 0 && i < m_text.size() && m_code(i); }
    QChar at(qsizetype i) const { return i >= 0 && i < m_text.size() ? m_text.at(i) : QChar(); }
    qsizetype skipBack(qsizetype i) const
    {
        while (i > 0 && m_text.at(i - 1).isSpace())
            --i;
        return i;
    }
    qsizetype skipForward(qsizetype i) const
    {
        while (i < m_text.size() && m_text.at(i).isSpace())
            ++i;
        return i;
    }
    // The word that ends at i, lower case.
    QString wordBefore(qsizetype i) const
    {
        // Gives the empty text when the character before i is no word character, which matches
        // none of the names or keywords it is compared with.
        qsizetype s = i;
        while (s > 0 && platform::IsSqlWordChar(m_text.at(s - 1)))
            --s;
        return m_text.mid(s, i - s).toLower();
    }
    QString wordAt(qsizetype i) const
    {
        qsizetype e = i;
        while (e < m_text.size() && platform::IsSqlWordChar(m_text.at(e)))
            ++e;
        return m_text.mid(i, e - i).toLower();
    }
    // Whether a numeric literal (digits and ".") ends right before i.
    bool numberEndsAt(qsizetype i) const
    {
        // Needs at least one digit, so a lone "." is refused, and no word character in front, so
        // the 2 of "col2" is not a number. The code test refuses digits inside a literal or
        // comment.
        qsizetype s = i;
        while (s > 0 && (m_text.at(s - 1).isDigit() || m_text.at(s - 1) == u'.'))
            --s;
        const QStringView token = QStringView(m_text).mid(s, i - s);
        return std::any_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); })
            && (s == 0 || !platform::IsSqlWordChar(m_text.at(s - 1))) && code(s);
    }
    // Whether a numeric literal (an optional "-" before it) starts at i and stands alone.
    bool numberStartsAt(qsizetype i) const
    {
        // The sign and the digits may be apart, as in "- 5". Digits that run into a word, as in
        // "12ab", are refused.
        if (at(i) == u'-')
            i = skipForward(i + 1);
        qsizetype e = i;
        while (e < m_text.size() && (m_text.at(e).isDigit() || m_text.at(e) == u'.'))
            ++e;
        const QStringView token = QStringView(m_text).mid(i, e - i);
        return std::any_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); })
            && (e == m_text.size() || !platform::IsSqlWordChar(m_text.at(e))) && code(i);
    }
    // Whether a plain text literal starts at i (not a typed one: the word before says).
    bool textStartsAt(qsizetype i) const { return at(i) == u'\''; }
    // Whether text[s, e) is one text literal and nothing else.
    bool singleText(qsizetype s, qsizetype e) const
    {
        // Both ends being quotes is not enough: "'a' || 'b'" has them too, but the code between
        // its literals gives it away. Quotes inside are allowed, so a doubled quote as in 'it''s'
        // still counts as one literal.
        if (!textStartsAt(s) || e < s + 2 || at(e - 1) != u'\'')
            return false;
        for (qsizetype i = s + 1; i < e - 1; ++i)
            if (code(i) && m_text.at(i) != u'\'')
                return false;
        return true;
    }
    bool textEndsAt(qsizetype i) const
    {
        if (at(i - 1) != u'\'')
            return false;
        // The literal's opening quote: the first of the run of characters that are not code.
        qsizetype s = i - 1;
        // Walks back over the literal's content. Depending on whether the predicate counts the
        // opening quote as code, the walk stops on the quote or one place after it; the step below
        // evens that out.
        while (s > 0 && !code(s - 1))
            --s;
        if (at(s) != u'\'')
            --s;
        // For "date '2024-03-01' = ?" the word before the quote is date, so the literal does not
        // make the reference text.
        return !literalType(wordBefore(skipBack(s)));
    }
    // The item of a list or argument list that starts at i ends at the "," or ")" returned.
    qsizetype itemEnd(qsizetype i) const
    {
        // Commas inside nested brackets do not split an item: from the f of "f(1, 2), 3" the comma
        // after the closing bracket is returned. The decrement in the ")" test also runs when it
        // closes a nested bracket. A ";" ends the item at any depth, and without an end the text's
        // size is returned.
        int depth = 0;
        for (; i < m_text.size(); ++i) {
            if (!code(i))
                continue;
            const QChar c = m_text.at(i);
            if (c == u'(')
                ++depth;
            else if (c == u')' && depth-- == 0)
                return i;
            else if (c == u',' && depth == 0)
                return i;
            else if (c == u';')
                return i;
        }
        return i;
    }
    // What the literals among the items of the list opened at open say about a value in it (read
    // once for each list).
    ValuePlace::Kind listItems(qsizetype open, ValuePlace::Kind number) const
    {
        // The cache holds the plain reading, and Number is swapped for the caller's kind only on
        // return, because the two callers differ: "? in (1, 2)" gives Number, while the reference
        // in "a in (1, ?)" gives NumberIfReads.
        auto it = m_lists.constFind(open);
        if (it == m_lists.constEnd())
            it = m_lists.insert(open, readListItems(open));
        return *it == ValuePlace::Number ? number : *it;
    }
    ValuePlace::Kind readListItems(qsizetype open) const
    {
        qsizetype i = open + 1;
        bool numbers = false;
        while (i < m_text.size()) {
            const qsizetype s = skipForward(i);
            const qsizetype e = itemEnd(s);
            const qsizetype last = skipBack(e);
            // One text literal settles the list at once, so (1, 'a') reads as Text; numbers count
            // only after every item has been looked at.
            if (singleText(s, last))
                return ValuePlace::Text;
            // Only the two ends of the item are tested, so "1 + 2" counts as a number as well as
            // "3" does.
            if (numberStartsAt(s) && numberEndsAt(last))
                numbers = true;
            if (e >= m_text.size() || m_text.at(e) != u',')
                break;
            i = e + 1;
        }
        return numbers ? ValuePlace::Number : ValuePlace::Column;
    }

    // What stands right before the reference.
    ValuePlace before(qsizetype at) const
    {
        // The order of the tests matters: "||" before single characters, then operators, then the
        // list the reference stands in, and a keyword last. The parameter hides the method at(),
        // hence this->at.
        const qsizetype i = skipBack(at);
        if (i == 0 || !code(i - 1))
            return {};
        const QChar c = m_text.at(i - 1);
        if (c == u'|' && this->at(i - 2) == u'|')
            return {ValuePlace::Text};
        if (isArithmetic(c))
            return {ValuePlace::Number};
        if (isComparison(c)) {
            // Goes back to the start of the operator, so that for "a <= ?" the operand ends before
            // the "<" and not between the two characters.
            qsizetype k = i - 1;
            while (k > 0 && isComparison(m_text.at(k - 1)))
                --k;
            // "->>", "#>>", "@>": operators of json and arrays, no comparison.
            if (k > 0 && (m_text.at(k - 1) == u'-' || m_text.at(k - 1) == u'#' || m_text.at(k - 1) == u'@'))
                return {};
            return operandBefore(k);
        }
        // After "(" the bracket is the character itself; after "," it is looked up. In "round(x,
        // ?)" that leads to the word round and so to Number, while the arguments of an unlisted
        // function give no hint.
        if (c == u'(' || c == u',') {
            // The bracket that opens the list the reference stands in.
            const qsizetype open = c == u'(' ? i - 1 : enclosing(i - 1);
            if (open < 0)
                return {};
            const QString name = wordBefore(skipBack(open));
            if (numberArguments().contains(name))
                return {ValuePlace::Number};
            if (sameTypeArguments().contains(name) || name == u"in")
                return {listItems(open, ValuePlace::NumberIfReads)};
            return {};
        }
        const QString word = wordBefore(i);
        if (word == u"limit" || word == u"offset")
            return {ValuePlace::Number};
        return {};
    }

    // What stands right after the reference.
    ValuePlace after(qsizetype end) const
    {
        const qsizetype j = skipForward(end);
        if (j >= m_text.size() || !code(j))
            return {};
        const QChar c = m_text.at(j);
        const QChar next = at(j + 1);
        if (c == u'|' && next == u'|')
            return {ValuePlace::Text};
        if (isArithmetic(c) && !(c == u'-' && (next == u'-' || next == u'>')) && !(c == u'/' && next == u'*'))
            return {ValuePlace::Number};
        if (isComparison(c)) {
            qsizetype k = j;
            while (k < m_text.size() && isComparison(m_text.at(k)))
                ++k;
            return operandAfter(k);
        }
        // Steps over a "not", so that "? not in (1, 2)" is read like "? in (1, 2)".
        qsizetype k = j;
        QString word = wordAt(k);
        if (word == u"not") {
            k = skipForward(k + 3);
            word = wordAt(k);
        }
        if (word == u"in") {
            const qsizetype open = skipForward(k + 2);
            if (at(open) == u'(' && code(open))
                return {listItems(open, ValuePlace::Number)};
            return {};
        }
        // The reference is the subject of a case: in "case ? when 'a' then" the first when value
        // gives the type. A number there gives only the weaker NumberIfReads.
        if (word == u"when") {
            const qsizetype v = skipForward(k + 4);
            if (textStartsAt(v))
                return {ValuePlace::Text};
            if (numberStartsAt(v))
                return {ValuePlace::NumberIfReads};
        }
        return {};
    }

    // The operand of a comparison that ends at k.
    ValuePlace operandBefore(qsizetype k) const
    {
        const qsizetype p = skipBack(k);
        if (p == 0)
            return {};
        // A literal next to the operator decides without a scan: "5 = ?" is Number at once, and so
        // is "a + 5 = ?".
        if (textEndsAt(p))
            return {ValuePlace::Text};
        if (numberEndsAt(p))
            return {ValuePlace::Number};
        // Scans back for the operand's start, which is an unclosed "(", a "," or ";", another
        // comparison or a boundary word. In "where a + b = ?" it passes b, notes the "+", passes a
        // and stops after where, so the operand is "a + b" and gives Number. Arithmetic inside
        // brackets is not noted, since it may belong to a function's argument.
        qsizetype pos = p;
        int depth = 0;
        bool arithmetic = false;
        while (pos > 0) {
            const qsizetype i = pos - 1;
            if (!code(i)) {
                --pos;
                continue;
            }
            const QChar c = m_text.at(i);
            if (c == u')') {
                ++depth;
            } else if (c == u'(') {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                if (c == u',' || c == u';' || isComparison(c))
                    break;
                if (isArithmetic(c))
                    arithmetic = true;
                if (platform::IsSqlWordChar(c)) {
                    // Takes the word whole, so that a keyword is compared only in full: "band"
                    // does not end the operand at its "and". A marker in front makes the word a
                    // reference's name, not a keyword.
                    const QString word = wordBefore(pos);
                    if (operandBoundary(word) && (pos - word.size() == 0 || !isMarker(at(pos - word.size() - 1))))
                        break;
                    pos -= word.size();
                    continue;
                }
            }
            --pos;
        }
        return operand(skipForward(pos), p, arithmetic);
    }

    // The operand of a comparison that starts at k.
    ValuePlace operandAfter(qsizetype k) const
    {
        const qsizetype s = skipForward(k);
        if (s >= m_text.size())
            return {};
        if (textStartsAt(s))
            return {ValuePlace::Text};
        qsizetype pos = s;
        // Without this step "-a" would count as arithmetic and make the reference a number,
        // although a plain column says nothing about its type.
        if (at(pos) == u'-')
            ++pos; // a sign, not arithmetic
        int depth = 0;
        bool arithmetic = false;
        while (pos < m_text.size()) {
            if (!code(pos)) {
                ++pos;
                continue;
            }
            const QChar c = m_text.at(pos);
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                if (c == u',' || c == u';' || isComparison(c) || (c == u'|' && at(pos + 1) == u'|'))
                    break;
                if (isArithmetic(c) && !(c == u'-' && at(pos + 1) == u'-'))
                    arithmetic = true;
                // A word is examined only at its first character and then jumped over, so its tail
                // cannot be mistaken for a keyword.
                if (platform::IsSqlWordChar(c) && (pos == 0 || !platform::IsSqlWordChar(at(pos - 1)))) {
                    const QString word = wordAt(pos);
                    if (operandBoundary(word) && !isMarker(at(pos - 1)))
                        break;
                    pos += word.size();
                    continue;
                }
            }
            ++pos;
        }
        // Both ends are tested once the operand's end is known: for "? = -5 and b" the scan stops
        // at and, and the literal -5 gives Number even though its sign was not noted as
        // arithmetic.
        if (numberStartsAt(s) && numberEndsAt(skipBack(pos)))
            return {ValuePlace::Number};
        return operand(s, skipBack(pos), arithmetic);
    }

    // An operand text[s, e) of a comparison: a numeric expression, another reference alone, else
    // a column or anything the engine types by itself.
    ValuePlace operand(qsizetype s, qsizetype e, bool arithmetic) const
    {
        if (s >= e)
            return {};
        if (arithmetic)
            return {ValuePlace::Number};
        // The name after the marker must fill the operand to its end and have at least one
        // character. The result carries s, the place of the other reference, because the type has
        // to come from there.
        if (isMarker(m_text.at(s)) && code(s)) {
            qsizetype n = s + 1;
            while (n < e && (platform::IsSqlWordChar(m_text.at(n)) || m_text.at(n) == u':'))
                ++n;
            if (n == e && n > s + 1)
                return {ValuePlace::Peer, s};
            return {};
        }
        const QString word = wordAt(s);
        // The "(" is required so that a column that happens to be called count is not taken for
        // the function; "length(a) = ?" gives Number.
        if (!word.isEmpty() && numberResult(word) && at(skipForward(s + word.size())) == u'(')
            return {ValuePlace::Number};
        return {};
    }

    // The bracket "(" that encloses the place at, or -1 (also when a ";" stands between them).
    qsizetype enclosing(qsizetype at) const { return m_brackets.enclosing(at); }

    // A reference, not a copy: the caller's text must outlive the reader and stay unchanged, as
    // the bracket map and the kept lists hold positions in it.
    const QString &m_text;
    std::function<bool(qsizetype)> m_code;
    OpenBrackets m_brackets; // of "(" alone: read once for every reference
    // Filled by const methods, hence mutable. The key is the position of the list's "(".
    mutable QHash<qsizetype, ValuePlace::Kind> m_lists; // listItems' reading of each list
};

// Records for every position the innermost bracket open before it, using a stack in a single pass,
// so a later look-up need not scan. In "f(a, ?)" the comma at 3 and the closing bracket at 6 both
// get 1, while the "(" itself gets -1. Brackets that are not code are ignored, and so is a closing
// one with nothing open.
OpenBrackets::OpenBrackets(const QString &text, const std::function<bool(qsizetype)> &code, bool squares)
    : m_enclosing(std::size_t(text.size()), -1), m_semicolonSince(std::size_t(text.size()), false)
{
    std::vector<qsizetype> open;
    qsizetype lastSemicolon = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype enclosing = open.empty() ? -1 : open.back();
        m_enclosing[std::size_t(i)] = enclosing;
        // True when the latest ";" lies after the enclosing bracket, which means the bracket
        // belongs to an earlier statement. With no bracket open, any earlier ";" makes it true.
        m_semicolonSince[std::size_t(i)] = lastSemicolon > enclosing;
        if (!code(i))
            continue;
        const QChar c = text.at(i);
        if (c == u'(' || (squares && c == u'['))
            open.push_back(i);
        else if ((c == u')' || (squares && c == u']')) && !open.empty())
            open.pop_back();
        else if (c == u';')
            lastSemicolon = i;
    }
}

ValuePlaceReader::ValuePlaceReader(const QString &text, std::function<bool(qsizetype)> code)
    : m_reader(std::make_unique<Reader>(text, std::move(code)))
{
}

// Defaulted here, after Reader is defined, because unique_ptr needs the complete type to delete
// it.
ValuePlaceReader::~ValuePlaceReader() = default;

ValuePlace ValuePlaceReader::read(qsizetype at, qsizetype end) const
{
    return m_reader->read(at, end);
}

// Builds the bracket map of the whole text for a single answer; for several references in one
// text, one ValuePlaceReader spares repeating that.
ValuePlace ReadValuePlace(const QString &text, qsizetype at, qsizetype end,
                          const std::function<bool(qsizetype)> &code)
{
    return ValuePlaceReader(text, code).read(at, end);
}
