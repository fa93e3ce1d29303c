#pragma once
// Puts values from outside (control values, request values, session texts) into SQL or script
// text that a designer wrote, so that the value can only ever be a value there.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

enum class ParamLiteral {
    AsWritten, // plain text replacement: the value is put in exactly as given
    Sql,       // SQL literal: quotes doubled inside quotes; bare values are numbers or get quoted
    Script,    // JavaScript literal: escaped inside quotes; bare values are numbers or get quoted
};

// Whether value is a plain decimal number (optional minus, digits, fraction, exponent).
bool IsPlainNumber(const QString &value);

// value as a quoted SQL string literal: 'value' with its quotes doubled.
QString SqlStringLiteral(const QString &value);
// Whether value may stand inside an Access date literal #...#: a real date or date-time.
bool IsDateLiteralText(const QString &value);

// The literal form of value for a reference that starts at index pos of text. Whether the
// reference stands inside a quoted string is read from text before pos.
QString LiteralAt(const QString &text, qsizetype pos, const QString &value, ParamLiteral kind);

// ReplaceWholeWord (text, word, value, 0) with each occurrence's replacement made a literal of
// the given kind for the place it stands in.
bool ReplaceWholeWordLiteral(QString &text, const QString &word, const QString &value,
                             ParamLiteral kind);

// The value of a reference's name, or none when the name has no value.
using ReferenceLookup = std::function<std::optional<QString>(const QString &name)>;

// Names and their values, matched without regard to case (column and control names are
// case-blind in both engines and in the panels); the first value given for a name is kept.
class NamedValues {
public:
    void insert(const QString &name, const QString &value);
    std::optional<QString> find(const QString &name) const;
    bool isEmpty() const { return m_values.isEmpty(); }
    // A lookup over a copy of these values.
    ReferenceLookup lookup() const;

private:
    QHash<QString, QString> m_values; // keyed by the case-folded name
};

// Where the values of one statement come from.
struct ReferenceSources {
    ReferenceLookup question; // "?name"; without a lookup "?" references stay as written
    ReferenceLookup tilde;    // "~name"; without a lookup "~" references stay as written
    // Built-ins ("CurUser()") and their values, replaced where the designer wrote them.
    QList<QPair<QString, QString>> builtIns;
};

// Fills the references and built-ins of a designer's text in one pass: a reference is "?" or "~"
// followed by a name (the run of name characters, or the longest start of it that has a value:
// ReferenceNames.h), wherever it stands; each one whose name has a value becomes the literal of
// that value for the place it stands in, and each built-in becomes the literal of its value. Text put in is never looked at again, so a value
// that holds a reference or a built-in stays exactly as typed. References whose marker has a
// lookup but whose name has no value stay and are listed in unfilled (marker and name).
QString FillReferences(const QString &text, const ReferenceSources &sources, ParamLiteral kind,
                       QStringList *unfilled = nullptr);

// The references of a designer's text ("?" and "~" followed by a name) that lookups cannot fill.
QStringList UnfilledReferences(const QString &text, const ReferenceSources &sources);

// FillReferences with one marker's values (names matched without regard to case).
QString ReplaceReferencesLiteral(const QString &text, QChar marker, const QHash<QString, QString> &values,
                                 ParamLiteral kind);

// A text with whole-word occurrences of one word that are replaced by literals again and again
// (a report cell's display rule, filled once per record): the text is searched and the place of
// each occurrence read once; Fill then only joins the pieces with the value's literal for each
// place. Occurrences are found in the text as given, with ReplaceWholeWord's word rule.
class WholeWordLiteralTemplate {
public:
    WholeWordLiteralTemplate() = default;
    WholeWordLiteralTemplate(const QString &text, const QString &word, ParamLiteral kind);

    // The text with every occurrence replaced by the value's literal for its place.
    QString Fill(const QString &value) const;
    int OccurrenceCount() const { return int(m_places.size()); }

    // Where an occurrence stands: inside a string (its quote character), inside a comment, or
    // bare; and whether it follows a "#" (an Access date literal).
    struct Place {
        QChar quote;
        bool comment = false;
        bool afterHash = false;
    };

private:
    ParamLiteral m_kind = ParamLiteral::AsWritten;
    QStringList m_pieces; // one more than the occurrences
    std::vector<Place> m_places;
};
