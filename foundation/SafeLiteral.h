#pragma once
// Puts values from outside (control values, request values, session texts) into SQL or script
// text that a designer wrote, so that the value can only ever be a value there.
#include "foundation/RunStop.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// How a value goes into a designer's text. For statements and scripts the place of each
// reference is read with the language's own lexical rules: inside a string the value is escaped
// for that string, in code it is a number or becomes a string literal, inside a comment the
// reference is part of the comment and stays as written; any other place (a quoted name, a
// dollar-quoted string, a regular expression, a place the lexer cannot tell) takes no value and
// the text is refused. A script never takes a value as text: see ScriptBinding.
enum class ParamLiteral {
    AsWritten,   // plain text replacement: the value is put in exactly as given
    Sql,         // SQL for an engine not known here: the place must be the same on both engines
    Script,      // JavaScript literal
    SqliteSql,   // SQL that SQLite runs
    PostgresSql, // SQL that PostgreSQL runs
};

// A value that a script takes by name. Where the designer's reference (or a built-in) stands, the
// filler puts a name of its own (in code the name; in a string or template the string joined
// with the name), and the evaluation binds the name to the value in the script's scope: a number
// when number is set, else a string. A value is thus never read as script text, wherever the
// lexer placed it.
struct ScriptBinding {
    QString name;
    QString value;
    bool number = false;
};
using ScriptBindings = QList<ScriptBinding>;

// Whether message is the reason a filler gives for refusing a text ("参数?X位于...").
bool IsRefusalText(const QString &message);

// Whether kind is one of the SQL kinds.
bool IsSqlLiteral(ParamLiteral kind);

// Whether value is a plain decimal number (optional minus, digits, fraction, exponent, in ASCII)
// that a double holds: "1e400" and "1e-400" are not.
bool IsPlainNumber(const QString &value);

// value as a quoted SQL string literal: 'value' with its quotes doubled.
QString SqlStringLiteral(const QString &value);
// value escaped for the inside of a JavaScript string or template literal of any quote.
QString ScriptStringText(const QString &value);
// Whether value may stand inside an Access date literal #...#: a real date or date-time.
bool IsDateLiteralText(const QString &value);

// The literal form of value for a reference of length size that starts at index pos of text.
// A place that takes no value gives none, with the reason in refusal.
std::optional<QString> LiteralAt(const QString &text, qsizetype pos, qsizetype size, const QString &value,
                                 ParamLiteral kind, QString *refusal = nullptr);

// The value of a reference's name, or none when the name has no value.
using ReferenceLookup = std::function<std::optional<QString>(const QString &name)>;

// A stored value of a reference's name: value as the engine is given it (a number, a date, a
// text, NULL) and text, its form inside a string or a script.
struct ReferenceValue {
    QString text;
    QVariant value;
};
// The stored value of a reference's name, or none when the name has no value.
using ValueLookup = std::function<std::optional<ReferenceValue>(const QString &name)>;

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
    // Macros whose replacement is code the program built (a filter condition, an order): put in
    // as written where the designer wrote the macro in code; elsewhere the macro stays.
    QList<QPair<QString, QString>> codeMacros = {};
    // The references' values are texts (of text columns): standing in code, each becomes a string
    // literal even when it reads as a number, so "0123" stays "0123".
    bool textValues = false;
    // Stored values of "?" and "~" names (a record's fields), each bound with its own type where
    // the statement is bound (BindReferences); where set they stand in for question and tilde.
    ValueLookup questionValues = {};
    ValueLookup tildeValues = {};
    // Where set, the request's stop: a filling that it stops (a time limit passed, the client left)
    // ends with a refusal, however long the text.
    const RunStop *stop = nullptr;
};

// Fills the references, built-ins and code macros of a designer's text in one pass: a reference
// is "?" or "~" followed by a name (the run of name characters, or the longest start of it that
// has a value: ReferenceNames.h), wherever it stands; each one whose name has a value becomes the
// literal of that value for the place it stands in, and each built-in becomes the literal of its
// value. Text put in is never looked at again, so a value that holds a reference, a built-in or a
// macro stays exactly as typed. References whose marker has a lookup but whose name has no value
// stay and are listed in unfilled (marker and name). References and built-ins inside comments are
// part of the comment: they stay as written. When a value would have to go where no value can
// stand (see ParamLiteral), nothing is filled: the result is empty and refusal says why.
// For Script the values and built-ins are appended to bindings (see ScriptBinding); without
// bindings the names stay unbound.
QString FillReferences(const QString &text, const ReferenceSources &sources, ParamLiteral kind,
                       QStringList *unfilled = nullptr, QString *refusal = nullptr,
                       ScriptBindings *bindings = nullptr);

// A designer's statement with its values beside it: text holds the engine's placeholders ("?1"
// on SQLite, "$1" on PostgreSQL), values their values in order. A window's text is an
// adodb::DesignedText (with the reference it fills), which the engine's driver binds as the value
// its place takes (PostgreSQL: untyped, read by its place; SQLite: as its compiled program says);
// a QString binds as text; any other value binds typed.
struct BoundText {
    QString text;
    QList<QVariant> values;
};

// FillReferences for a statement that runs with bound values, kind SqliteSql or PostgresSql: a
// value or built-in standing in code becomes a placeholder of the statement and its value goes
// beside it, so that nothing in the value and no setting of the session can make it code. On
// SQLite a window's text goes as a DesignedText, and the driver binds it as the place SQLite's own
// program of the statement gives it (adodb::ProgramParameterKinds). On PostgreSQL it binds as a
// number where the designer meant one (a plain number next to an arithmetic operator or compared
// with a number: ValuePlace), else untyped, as a DesignedText, for the engine to type by its
// place. A record's stored value binds with its own type. Inside a string literal the value is
// put in with the string's quoting (PostgreSQL's plain strings as read with
// standard_conforming_strings on, which the runner of the statement makes sure of). Refusals as
// FillReferences; also a value holding a lone UTF-16 surrogate, which no engine can store. Other
// kinds fill as FillReferences.
BoundText BindReferences(const QString &text, const ReferenceSources &sources, ParamLiteral kind,
                         QStringList *unfilled = nullptr, QString *refusal = nullptr);

// Whether value holds a UTF-16 surrogate without its partner.
bool HasLoneSurrogate(const QString &value);
// Why a request or value holding one is refused.
QString LoneSurrogateRefusal();

// Whether word occurs in text where code stands (for AsWritten: anywhere).
bool OccursInCode(const QString &text, const QString &word, ParamLiteral kind);

// The references of a designer's text ("?" and "~" followed by a name) that lookups cannot fill;
// with a statement or script kind, those inside comments do not count.
QStringList UnfilledReferences(const QString &text, const ReferenceSources &sources,
                               ParamLiteral kind = ParamLiteral::AsWritten);

// FillReferences with one marker's values (names matched without regard to case).
QString ReplaceReferencesLiteral(const QString &text, QChar marker, const QHash<QString, QString> &values,
                                 ParamLiteral kind);

// Where a reference stands in a designer's text, and so what its value's literal looks like.
struct LiteralPlace {
    enum Kind : unsigned char {
        Bare,         // in code: a number, or a string literal
        InString,     // inside a string: the value escaped for it
        InEscapeString, // inside a PostgreSQL E'...' string: quotes doubled, backslashes doubled
        InComment,    // part of a comment: the reference stays as written
        Refused,      // no value can go there
    };
    Kind kind = Bare;
    bool afterHash = false;   // right after "#": an Access date literal takes a real date bare
    bool spaceBefore = false; // a literal right after a word would join it
    QString refusal;          // for Refused: where the reference stands
};

// A text with whole-word occurrences of one word that are replaced by literals again and again
// (a report cell's display rule, filled once per record): the text is searched and the place of
// each occurrence read once; Fill then only joins the pieces with the value's literal for each
// place. Occurrences are found in the text as given, with ReplaceWholeWord's word rule; those
// inside comments stay as written.
class WholeWordLiteralTemplate {
public:
    WholeWordLiteralTemplate() = default;
    WholeWordLiteralTemplate(const QString &text, const QString &word, ParamLiteral kind);

    // The text with every occurrence replaced by the value's literal for its place; empty when an
    // occurrence stands where no value can go (Refusal). For Script the text names the value
    // and bindings gets it (ScriptBinding).
    QString Fill(const QString &value, ScriptBindings *bindings = nullptr) const;
    int OccurrenceCount() const { return int(m_places.size()); }
    // Why the text takes no value; empty when it takes one.
    QString Refusal() const { return m_refusal; }

private:
    ParamLiteral m_kind = ParamLiteral::AsWritten;
    QStringList m_pieces; // one more than the occurrences
    std::vector<LiteralPlace> m_places;
    QString m_refusal;
    // For Script: the text with the names put in once, and the names (in code, in strings).
    QString m_script;
    QString m_codeName;
    QString m_textName;
};
