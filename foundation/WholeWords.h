#pragma once
// The small text engine behind "?name" and "~name" parameters: word delimiters, whole-word tests
// and replacement, parameter-name lists and ";"/","-separated lists. Stateless, UTF-16,
// case-sensitive.
#include <QChar>
#include <QString>

#include <functional>

// Markers that start a parameter reference.
inline constexpr QChar ParamMarker = u'?';
inline constexpr QChar TildeParamMarker = u'~';

// True for U+0001-U+002F, U+003B-U+0040, U+005B-U+005E and U+0060; every other character
// (NUL, digits, ":", letters, "_", "{|}~", everything above U+007E) is a name character.
bool IsWordDelimiter(QChar c);

// Whether the character at pos of text continues the name of a "?" or "~" reference: a name
// character other than "|", "~", "{" and "}" (operators and braces of SQL and scripts), and a ":"
// only between two name characters ("?Grid0:Name" is one name, "?x::int" and "{k: ?x}" end at x).
bool ContinuesReferenceName(const QString &text, qsizetype pos);

// Whether the first occurrence of word in text stands as a whole word. Later occurrences are
// not looked at.
bool ContainsWholeWord(const QString &text, const QString &word);

// Replaces every whole-word occurrence of word at or after start by replacement; inserted text
// is never searched again. True when at least one occurrence was replaced.
bool ReplaceWholeWord(QString &text, const QString &word, const QString &replacement, int start);
// The same with the replacement chosen per occurrence: replacementAt gets the occurrence's position
// in the text as it stands before that occurrence is replaced.
bool ReplaceWholeWordWith(QString &text, const QString &word, int start,
                          const std::function<QString(qsizetype position)> &replacementAt);

// The distinct names of the "?" references of text, joined by ";" in order of first appearance.
QString ExtractParamNames(const QString &text);
// The same for "~" references.
QString ExtractTildeParamNames(const QString &text);

// The part of list before the first separator; removes it and the separator from list. Without a
// separator the whole list is returned and list becomes empty.
QString PopToken(QString &list, const QString &separator);
