/*
 * Splits a band kind into group and base kind with decimal arithmetic: 123 gives group 12, base 3.
 */
#include "report/core/ReportCodes.h"

DetailBandKind ClassifyDetailBand(int kind)
{
    if (kind >= BAND_DETAIL_HEADER && kind <= BAND_DETAIL_FOOTER)
        return {0, kind};
    if (kind < 10)
        return {};
    const int base = kind % 10;
    if (base < BAND_DETAIL_HEADER || base > BAND_DETAIL_FOOTER)
        return {};
    return {kind / 10, base};
}
