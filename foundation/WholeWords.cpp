/*
 * Finds, replaces and collects parameter names in text, all resting on one set of delimiter
 * characters. Replacement tests the characters on both sides of a match with IsWordDelimiter,
 * while extraction walks on from a marker for as long as ContinuesReferenceName holds, which also
 * stops at a few operator characters and at a colon that does not stand between two name
 * characters.
 */
#include "foundation/WholeWords.h"

bool IsWordDelimiter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0001 && u <= 0x002F) || (u >= 0x003B && u <= 0x0040)
        || (u >= 0x005B && u <= 0x005E) || u == 0x0060;
}

namespace {

bool isNameChar(QChar c)
{
    return !IsWordDelimiter(c) && c != u'|' && c != u'~' && c != u'{' && c != u'}';
}

} // namespace

bool ContinuesReferenceName(const QString &text, qsizetype pos)
{
    const QChar c = text.at(pos);
    if (c != u':')
        return isNameChar(c);
    // The range tests come first, so that both neighbours exist before they are read. A marker is
    // not a name character, so a colon right behind it starts no name: "?:a" yields an empty one.
    return pos > 0 && pos + 1 < text.size() && text.at(pos - 1) != u':' && isNameChar(text.at(pos - 1))
        && text.at(pos + 1) != u':' && isNameChar(text.at(pos + 1));
}

bool ContainsWholeWord(const QString &text, const QString &word)
{
    const qsizetype g = text.indexOf(word);
    if (g < 0)
        return false;
    const qsizetype e = g + word.size();
    return (g == 0 || IsWordDelimiter(text.at(g - 1)))
        && (e == text.size() || IsWordDelimiter(text.at(e)));
}

bool ReplaceWholeWordWith(QString &text, const QString &word, int start,
                          const std::function<QString(qsizetype position)> &replacementAt)
{
    if (text.isEmpty() || start < 0 || start > text.size() || word.isEmpty())
        return false;
    bool replaced = false;
    qsizetype from = start;
    for (;;) {
        const qsizetype g = text.indexOf(word, from);
        if (g < 0)
            return replaced;
        const qsizetype e = g + word.size();
        // Both ends of the text count as delimiters, so a word that fills the whole text matches.
        const QChar before = g == 0 ? QChar(u' ') : text.at(g - 1);
        const QChar after = e < text.size() ? text.at(e) : QChar(u' ');
        if (IsWordDelimiter(before) && IsWordDelimiter(after)) {
            const QString replacement = replacementAt(g);
            text.replace(g, word.size(), replacement);
            // Going on behind the inserted text also guarantees an end: replacing "id" by "id"
            // would otherwise find the same place forever.
            from = g + replacement.size();
            replaced = true;
        } else {
            // Looking for "id" in "idx id", the match at 0 fails on the "x", the search resumes at
            // 2 and finds the one at 4.
            from = e;
        }
    }
}

bool ReplaceWholeWord(QString &text, const QString &word, const QString &replacement, int start)
{
    return ReplaceWholeWordWith(text, word, start, [&](qsizetype) { return replacement; });
}

namespace {

void addName(QString &list, const QString &name)
{
    if (name.isEmpty())
        return;
    if (list.isEmpty())
        list = name;
    else if (!ContainsWholeWord(list, name))
        list += u';' + name;
}

QString extractNames(const QString &text, QChar marker)
{
    QString list;
    qsizetype marked = text.indexOf(marker);
    if (marked < 0)
        return list;
    QString name;
    qsizetype pos = marked + 1;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (ContinuesReferenceName(text, pos)) {
            name += c;
            ++pos;
            continue;
        }
        addName(list, name);
        name.clear();
        // The delimiter may itself be the next marker.
        marked = text.indexOf(marker, pos);
        if (marked < 0)
            return list;
        pos = marked + 1;
    }
    // A name that runs to the end of the text meets no delimiter in the loop, as in "x=?id", and
    // is added here.
    addName(list, name);
    return list;
}

} // namespace

QString ExtractParamNames(const QString &text)
{
    return extractNames(text, ParamMarker);
}

QString ExtractTildeParamNames(const QString &text)
{
    return extractNames(text, TildeParamMarker);
}

QString PopToken(QString &list, const QString &separator)
{
    const qsizetype i = list.indexOf(separator);
    if (i < 0) {
        QString all = list;
        list.clear();
        return all;
    }
    QString head = list.left(i);
    // Two separators in a row give an empty token: "a;;b" returns "a" and leaves ";b", and the
    // next call returns an empty text.
    list.remove(0, i + separator.size());
    return head;
}
