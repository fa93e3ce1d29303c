#pragma once
// Draws an EAN-13 symbol: 113 modules of width 2 (quiet zones included), data bars 160 and guard
// bars 178 high from the top edge down, and the digits in a row under the bars. The symbol's
// 226 by 182 units are scaled into the target rectangle.
#include "report/core/Ean13Symbol.h"

#include <QRectF>

class QPainter;

class CEan13Painter {
public:
    static constexpr int kModuleWidth = 2;
    static constexpr int kDataBarHeight = 160;
    static constexpr int kGuardBarHeight = 178;
    static constexpr int kDigitsTop = 162;
    static constexpr int kDigitHeight = 20;
    static constexpr int kWidth = kEan13Modules * kModuleWidth;
    static constexpr int kHeight = kDigitsTop + kDigitHeight;

    // False, with nothing set, when the text is not 13 digits.
    bool SetDigits(const QString &text);
    // Whitens the target and draws the symbol of the digits set; nothing without digits.
    void Draw(QPainter &painter, const QRectF &target) const;

private:
    QString m_digits;
    Ean13Symbol m_symbol;
};
