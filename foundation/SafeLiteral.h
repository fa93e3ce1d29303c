#pragma once
// Puts values from outside (control values, request values, session texts) into SQL or script
// text that a designer wrote, so that the value can only ever be a value there.
#include <QHash>
#include <QString>
#include <QStringList>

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

// Replaces, in one pass over text, each whole-word reference marker + name whose name is in values
// by the literal of its value for the place it stands in. Text put in is never searched again, so
// a value that looks like another reference stays as typed.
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
