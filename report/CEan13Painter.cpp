/*
 * Encodes a 13-digit text into bar modules and paints them with the digits underneath. Draw works
 * only from what SetDigits stored, so a successful SetDigits must come first. All drawing uses the
 * symbol's own units, and the painter's transform fits them to the target.
 */
#include "report/CEan13Painter.h"

#include "report/ReportFonts.h"

#include <QPainter>

bool CEan13Painter::SetDigits(const QString &text)
{
    // Encoded into a local first, so a refused text leaves the earlier symbol and digits in place.
    Ean13Symbol symbol = EncodeEan13(text);
    if (symbol.modules.isEmpty())
        return false;
    m_symbol = std::move(symbol);
    m_digits = text;
    return true;
}

void CEan13Painter::Draw(QPainter &painter, const QRectF &target) const
{
    if (m_symbol.modules.isEmpty() || target.width() <= 0 || target.height() <= 0)
        return;
    painter.save();
    painter.fillRect(target, Qt::white);
    painter.translate(target.topLeft());
    // The axes scale separately: a target 452 wide and 182 high doubles the widths only, digits
    // included.
    painter.scale(target.width() / kWidth, target.height() / kHeight);
    for (int k = 0; k < kEan13Modules; ++k) {
        if (m_symbol.modules.at(k) != u'1')
            continue;
        const int height = Ean13Symbol::IsGuard(k) ? kGuardBarHeight : kDataBarHeight;
        painter.fillRect(QRectF(k * kModuleWidth, 0, kModuleWidth, height), Qt::black);
    }
    InstallReportFontSubstitutions();
    QFont digits(QStringLiteral("Times New Roman"));
    digits.setPixelSize(kDigitHeight);
    painter.setFont(digits);
    painter.setPen(Qt::black);
    const auto row = [&](int x, const QString &text) {
        painter.drawText(QRectF(x, kDigitsTop, kWidth - x, kDigitHeight),
                         Qt::AlignLeft | Qt::AlignTop, text);
    };
    row(4, m_digits.left(1));
    row(30, m_digits.mid(1, 6));
    row(122, m_digits.mid(7, 6));
    painter.restore();
}
