#pragma once
// Numbers to text, the shared notice box and ANSI (GBK) text conversion.
#include <QByteArray>
#include <QString>

QString IntToStr(int value);
// The decimal digits of a whole number, as QString::number writes them ("-42", "0"), made
// without the locale machinery: a page writes one for every number it shows.
QString WholeNumberText(qint64 value);
QString LongToStr(long value);
QString ULongToStr(unsigned long value);
// The C run-time's _gcvt: the shortest of fixed or exponent form for the significant digits, with
// trailing zeros dropped but the decimal point kept ("100.", "0.5", "1.e+20").
QString DoubleToStr(double value, int digits);
QString FloatToStr(float value);
// "%.Nf" for N in 0..15; any other N formats with 2 decimals.
QString FormatDecimal(double value, int decimals);
// The shortest text in fixed form that reads back as the same double: "7", "0.1",
// "13800138000", "0.0000001"; "inf", "-inf", "nan" for the values that are no number.
QString ShortestDecimal(double value);
// The same in ASCII.
QByteArray ShortestDecimalAscii(double value);
// The same appended to text, without a byte array of its own.
void AppendShortestDecimalAscii(QByteArray &text, double value);
// FormatDecimal when its text reads back as the same double, else the shortest text that does
// (in fixed form): a value that names a record (a key) never comes back as another one.
QString FormatExactDecimal(double value, int decimals);
// The same for a whole number, exactly in every digit (also past what a double holds).
QString FormatWholeDecimal(qint64 value, int decimals);
// The same for a number given as text, rounded half away from zero on its own decimal digits, so
// that no digit passes through a double ("9007199254740993.000000" stays whole, "2.675" gives
// "2.68"). An empty text (a NULL number) stays empty, a text that is no plain number
// ("Infinity", "12abc") is kept as it is, and one with an exponent is read as a double.
QString FormatDecimalText(const QString &text, int decimals);
// The mean of plain decimal number texts ("-12", "0.1", "12345678901234567890.0123456789"),
// added and divided on their decimal digits and rounded as FormatDecimalText does; empty for no
// values or for a text that is no plain decimal number.
QString DecimalMeanText(const QStringList &values, int decimals);
// A plain decimal number text divided by a whole number, on its decimal digits, rounded as
// FormatDecimalText does; empty for a divisor below 1 or a text that is no plain decimal number.
QString DecimalQuotientText(const QString &dividend, qint64 divisor, int decimals);

// A notice (mode 0, OK, returns false) or a question (mode 1, Yes/No, returns true for Yes),
// captioned "提示" and owned by the main window. Other modes show nothing and return false.
bool ShowMessage(int mode, const QString &text);
// A message box owned by the main window, asked on the interface thread from any thread; the
// answer (an ID* value).
int MainWindowMessageBox(const QString &text, const QString &caption, unsigned style);

// The text in the ANSI code page as a new zero-filled array two bytes longer than the converted
// bytes; *length receives the array's length. Null for a null text. Free with delete[].
char *ToMultiByte(const QString &text, int *length);
// ANSI bytes (zero-terminated) to text; empty for null.
QString FromMultiByte(const char *text);

// Switches the character-type locale to Chinese and returns the previous locale's name.
QByteArray SetChineseLocale();
// Bytes to reserve for decoding n Base64 characters.
int Base64DecodedLength(int n);
