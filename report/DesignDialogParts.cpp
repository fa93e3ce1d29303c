/*
 * Helpers behind the report designer's choices: SetChosenFont turns a QFont into the cell font's
 * LOGFONTW, taking the height from ReportFontHeight, while SelectByPrefix works on its own.
 */
#include "report/DesignDialogParts.h"

#include "data/CSerialFont.h"

#include <QComboBox>
#include <QFont>

#include <cmath>

int SelectByPrefix(QComboBox *list, const QString &text, bool emptyFirst)
{
    int found = -1;
    if (emptyFirst && text.isEmpty() && list->count() > 0) {
        found = 0;
    } else {
        const int n = list->count();
        // With three items the order tried is 1, 2, 0. An empty text without emptyFirst matches
        // the first item tried.
        for (int k = 0; k < n && found < 0; ++k) {
            const int i = (k + 1) % n;
            if (list->itemText(i).startsWith(text, Qt::CaseInsensitive))
                found = i;
        }
    }
    list->setCurrentIndex(found);
    return found;
}

int ReportFontHeight(int tenthsOfPoint)
{
    // The steps in this order, in double precision, 1/72 as the single-precision constant.
    const double oneSeventySecond = double(0.013888889f);
    // For 100 (10 pt), 352.78 is cut to 352, the next step gives 469, and 0.7 of that is cut to
    // 328.
    const auto hundredths =
        std::int64_t(std::trunc(tenthsOfPoint * 0.1 * oneSeventySecond * 25.4 * 100));
    // MulDiv rounds to nearest.
    const std::int64_t scaled = hundredths >= 0 ? (hundredths * 96 + 36) / 72
                                                : -((-hundredths * 96 + 36) / 72);
    return -int(std::trunc(double(scaled) * 0.7));
}

void SetChosenFont(CSerialFont &font, const QFont &chosen)
{
    // Working on a copy keeps the description's fields that are not set below.
    LOGFONTW description = font.GetLogFont();
    description.SetFaceName(chosen.family());
    description.lfHeight = ReportFontHeight(int(std::lround(chosen.pointSizeF() * 10)));
    description.lfWeight = chosen.weight() == QFont::Bold ? 700 : int(chosen.weight());
    description.lfItalic = chosen.italic() ? 1 : 0;
    description.lfUnderline = chosen.underline() ? 1 : 0;
    font.SetLogFont(description);
}
