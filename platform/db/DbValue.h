#pragma once
// Values of the client cursor by ADO type: whole numbers as int (qlonglong for 64-bit types and
// for any value past 32 bits: no number is cut to its type's width), booleans as bool, reals as
// double (a currency amount longer than a double holds as its decimal text, a whole number past
// 2^53 as qlonglong), dates as QDateTime (local, no zone), texts as QString, bytes as QByteArray,
// NULL as DbNull().
#include <QDateTime>
#include <QVariant>

#include <optional>

namespace adodb {

// A value of any kind put into the form that a field of the ADO type holds; invalid conversions
// keep the value unchanged.
QVariant ToFieldValue(const QVariant &value, int adoType);
// The whole number a plain number text stands for ("9007199254740993", "...993.00") when a double
// cannot hold it exactly (past 2^53); none for any other text.
std::optional<qlonglong> WholePastDouble(const QString &text);
// "2024-03-05 10:20:30", "2024-03-05", "10:20:30", with "T" or fractions; invalid when none fits.
QDateTime ParseDbDateTime(const QString &text);
// The text form both engines store and read: "yyyy-MM-dd HH:mm:ss".
QString DbDateTimeText(const QDateTime &value);

} // namespace adodb
