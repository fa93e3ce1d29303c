#pragma once
// The kind of value a statement's place takes, as PostgreSQL types a parameter there: a number, a
// text, a date or time, a yes/no value; and how a designer's typed text goes into such a place
// (the same rule on both engines).
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace adodb {

enum class ValueKind : unsigned char {
    Free,         // nothing in the statement gives the place a type (PostgreSQL: text)
    Text,         // a text
    Number,       // a number
    Temporal,     // a date, a time or both
    Boolean,      // a yes/no value
    NumberOrDate, // a column of a number affinity whose declared type is not known
    Unsettled,    // the statement gives the place types that do not agree
};

// The kind of a column declared with the type (SQLite's declared type, PostgreSQL's type name):
// date and time types Temporal, "bool" Boolean, then SQLite's affinity rules (INT, CHAR/CLOB/TEXT,
// BLOB or none, REAL/FLOA/DOUB, else NUMERIC); NUMERIC is a Number.
ValueKind KindOfDeclaredType(const QString &declared);

// A window's text for a designer's statement, with the reference it stands for ("?n"): the driver
// of the engine that runs the statement binds it as the value its place takes.
struct DesignedText {
    QString text;
    QString reference;
    bool operator==(const DesignedText &other) const = default;
};
// The value a DesignedText is carried in (its text is what QVariant::toString gives).
QVariant DesignedTextValue(const QString &text, const QString &reference);
bool IsDesignedText(const QVariant &value);

// A text as a number, a date or a yes/no value is written in code: what PostgreSQL reads for such
// a type. "2024-03-05", "2024/3/5", "20240305", with a time of day or alone ("13:14", "13:14:15.5"),
// and the words "now", "today", "yesterday", "tomorrow", "epoch".
bool IsTemporalText(const QString &text);
// "1", "0", "true", "false", "t", "f", "yes", "no", "y", "n", "on", "off" (any case, blanks around);
// the number it stands for, or -1.
int BooleanTextValue(const QString &text);

// How a designer's text goes where the place takes kind: a text as typed; a number as the one
// number reading takes it (a whole number within 32 bits an int, within 64 bits a qlonglong, else
// its ASCII text as DecimalText); a date or time as typed; a yes/no value as 1 or 0; an empty or
// blank text NULL wherever no text goes. None when the text is no value of the kind (refusal then
// says why, naming the reference and the place: a column "T.C" or a function).
struct PlacedText {
    QVariant value;
    QString refusal;
};
PlacedText PlaceDesignedText(const DesignedText &text, ValueKind kind, const QString &place);

// The refusal of a designer's value for its place: "参数?n的值“…”" + why + the common end.
QString DesignedValueRefusal(const QString &reference, const QString &value, const QString &why);
// The end every refusal of a reference or its value has (",值不能放在那里,语句未执行").
QString ReferenceRefusalEnd();

// A number the one number reading takes, as a parameter: a whole number within 32 bits an int,
// within 64 bits a qlonglong, else its ASCII text as DecimalText ("6.0" stays a decimal).
QVariant NumberParameter(QString ascii);

} // namespace adodb

Q_DECLARE_METATYPE(adodb::DesignedText)
