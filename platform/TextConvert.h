#pragma once
// Text conversions the system relies on from the C run-time and the ANSI code page.
// The system's ANSI code page is GBK (code page 936).
#include <QByteArray>
#include <QString>

// Text to GBK bytes; characters GBK lacks become '?'.
QByteArray toGbk(const QString &text);
// GBK bytes to text; invalid sequences become U+FFFD.
QString fromGbk(const QByteArray &bytes);
QString fromGbk(const char *bytes, qsizetype length);

// The C run-time's atoi/_wtoi: blanks, an optional sign and the leading decimal digits; 0 when
// there are none; saturates at the int range.
int LeadingInt(const QString &text);
// The same in 64 bits, saturating at that range.
qint64 LeadingInt64(const QString &text);
// The C run-time's atof/_wtof: the longest leading decimal floating-point number; 0 when none.
double LeadingDouble(const QString &text);
