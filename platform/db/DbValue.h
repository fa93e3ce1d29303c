#pragma once
// Values of the client cursor by ADO type: whole numbers as int (qlonglong for 64-bit types and
// for any value past 32 bits: no number is cut to its type's width), booleans as bool, reals as
// double (a currency amount longer than a double holds as its decimal text, a whole number past
// 2^53 as qlonglong), dates as QDateTime (local, no zone), texts as QString, bytes as QByteArray,
// NULL as DbNull().
#include <QDateTime>
#include <QMetaType>
#include <QVariant>

#include <optional>

namespace adodb {

// A value of any kind put into the form that a field of the ADO type holds; invalid conversions
// keep the value unchanged.
QVariant ToFieldValue(const QVariant &value, int adoType);
// The value a field of the ADO type keeps when it is given a value (ADO's Value): nothing is
// NULL, a typed number is checked by NumberForColumn (which throws), the rest ToFieldValue.
QVariant AssignedFieldValue(const QVariant &value, int adoType);
// A kept value as the engine is given it: a time column takes the time of day alone, not a date.
QVariant EngineParam(const QVariant &value, int adoType);
// The whole number a plain number text stands for ("9007199254740993", "...993.00") when a double
// cannot hold it exactly (past 2^53); none for any other text.
std::optional<qlonglong> WholePastDouble(const QString &text);
// "2024-03-05 10:20:30", "2024-03-05", "10:20:30", with "T" or fractions; invalid when none fits.
QDateTime ParseDbDateTime(const QString &text);
// The text form both engines store and read: "yyyy-MM-dd HH:mm:ss", with ".zzz" when the value
// has milliseconds.
QString DbDateTimeText(const QDateTime &value);
// A date typed or read in the forms the engines give back ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss",
// with a fraction, or a time of day alone) as a column of the date type stores it: the text
// DbDateTimeText (DbTimeText for a time column) writes, read and written without the time zone,
// the day alone at midnight for a date column (adDBDate); empty for any other form.
QString DbDateTextFor(const QString &text, int adoType);
// The milliseconds of the value as a fraction of its seconds (".654", ".5"); empty for none.
QString FractionText(const QDateTime &value);
// The time of day alone, as a time column holds it: "HH:mm:ss" (".zzz" as above).
QString DbTimeText(const QDateTime &value);

// A number typed as text for a number column, on its way to the engine: PostgreSQL gets the text
// itself and converts it by the column's own type (numeric exactly, int2 refused past its range);
// SQLite gets the whole number or the real the text stands for. No decimal passes through a
// double on its way in. A record set reads such a pending value in its field's form.
struct DecimalText {
    QString text;
};
// A value of a designer's statement whose type PostgreSQL is told (bigint, double precision,
// numeric, boolean, timestamp; text for a text where PostgreSQL takes any type), so that an
// expression of two values ("?QTY * ?PRICE") has one; a plain QString stays untyped, for the engine
// to read by its place; a null pointer is NULL typed as text. SQLite binds the value itself.
struct TypedParam {
    QVariant value;
};

// The typed text checked for a number column of the ADO type: a plain decimal number ("-12",
// "19.99", "2.5e3") whose digits may be those of any script (a full-width "１２" as typed in
// full-width mode, with a full-width sign, point or exponent) and are given to the engine as
// ASCII digits; a value a double holds (NumberTextInRange); a whole number for an integer column
// within 64 bits ("7.00" counts as 7). Throws DbError with the reason otherwise. This is the one
// reading of a typed number for every engine: each is given the same text.
DecimalText NumberForColumn(const QString &text, int adoType);
// Whether a plain decimal number in ASCII ("-12", "2.5e3") is a value a double holds: not past
// its largest, and not a value other than 0 below its least (neither "1e400" nor "1e-400").
bool NumberTextInRange(QByteArrayView ascii);
// The text of a value as the engine gave it, for a value the field's type cannot show: whole
// numbers and reals exactly (shortest form; "Infinity", "-Infinity", "NaN"), texts as they are.
QString EngineText(const QVariant &value);

} // namespace adodb

Q_DECLARE_METATYPE(adodb::DecimalText)
Q_DECLARE_METATYPE(adodb::TypedParam)
