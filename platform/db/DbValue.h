#pragma once
// Values of the client cursor by ADO type: whole numbers as int (qlonglong for 64-bit types),
// booleans as bool, reals as double (a currency amount longer than a double holds as its decimal
// text), dates as QDateTime (local, no zone), texts as QString, bytes as QByteArray, NULL as
// DbNull().
#include <QDateTime>
#include <QVariant>

namespace adodb {

// A value of any kind put into the form that a field of the ADO type holds; invalid conversions
// keep the value unchanged.
QVariant ToFieldValue(const QVariant &value, int adoType);
// "2024-03-05 10:20:30", "2024-03-05", "10:20:30", with "T" or fractions; invalid when none fits.
QDateTime ParseDbDateTime(const QString &text);
// The text form both engines store and read: "yyyy-MM-dd HH:mm:ss".
QString DbDateTimeText(const QDateTime &value);

} // namespace adodb
