#pragma once
// The modules of an EAN-13 symbol: 113 modules from the left quiet zone to the right one, guard
// bars and digits in their standard patterns.
#include <QString>

#include <array>

inline constexpr int kEan13Modules = 113;

struct Ean13Symbol {
    // "1" a dark module, "0" a light one; empty when the text is not 13 digits.
    QString modules;
    // The guard bars (9, 11, 55, 57, 101, 103), drawn taller than the data bars.
    static bool IsGuard(int module);
};

// The symbol of a 13-digit text, drawn as given (the check digit is not checked). A text of
// another length or with a character that is not a digit gives no modules: reading it as 0 would
// encode another number.
Ean13Symbol EncodeEan13(const QString &text);
