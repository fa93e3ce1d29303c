#pragma once
// The one reading of a number written as text, for every road that decides whether a text is a
// number and which: a typed number saved or imported, a numbering rule's result, a value placed
// in a statement as a number, a workbook's number cell.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

struct NumberReading {
    enum Verdict {
        Number,     // a value a double holds
        NotANumber, // no number at all (also "inf", "nan" and hexadecimal forms)
        OutOfRange, // a number no double holds: past its largest, or nearer 0 than its least but 0
    };
    Verdict verdict = NotANumber;
    QString ascii;         // the number in ASCII: sign, digits, point and digits, exponent
    bool exponent = false; // written with an exponent
    QString whole;         // with no fraction but zeros once the exponent moved the point (1e3 is
                           // 1000, 1.5e1 is 15): sign and digits
};

// A number as a user types it: blanks around it are passed over, and the digits of any script
// and the full-width sign, point and exponent read as their ASCII forms ("１２" is 12).
NumberReading ReadTypedNumber(QStringView text);
// A number as a file or a statement writes it: ASCII alone, nothing passed over.
NumberReading ReadPlainNumber(QStringView text);
// Whether a plain decimal number in ASCII ("-12", "2.5e3") is a value a double holds: not past
// its largest, and not a value other than 0 below its least (neither "1e400" nor "1e-400").
bool NumberTextInRange(QByteArrayView ascii);

} // namespace platform
