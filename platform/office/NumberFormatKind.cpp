#include "platform/office/NumberFormatKind.h"

#include <algorithm>

namespace office {

// The most digits of a second a format shows (milliseconds).
constexpr int kMaxFractionDigits = 3;

// Built-in number formats that show dates or times ("mm:ss.0" shows tenths of a second).
DateFormat BuiltInDateFormat(int id)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return {DateFormat::DateTime, 0};
    if ((id >= 18 && id <= 21) || id == 45 || id == 46)
        return {DateFormat::TimeOnly, 0};
    if (id == 47)
        return {DateFormat::TimeOnly, 1};
    return {};
}

// A format code shows a date when it has day or year parts, a time-only value when it has only
// hours or seconds; quoted texts, escapes and [colour] sections do not count. Zeros after the
// seconds' point ("ss.00") are the digits of a second it shows.
DateFormat FormatCodeDateFormat(const QString &code)
{
    bool date = false, time = false, quoted = false, bracket = false, afterSeconds = false;
    int fraction = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (bracket) {
            if (c == u']')
                bracket = false;
            else if (c == u'h' || c == u's')
                time = true; // [h]:mm elapsed hours
            afterSeconds = c == u's' || (afterSeconds && c == u']');
            continue;
        }
        if (afterSeconds && c == u'.') {
            int zeros = 0;
            while (i + 1 < code.size() && code.at(i + 1) == u'0') {
                ++zeros;
                ++i;
            }
            fraction = std::max(fraction, std::min(zeros, kMaxFractionDigits));
            afterSeconds = false;
            continue;
        }
        afterSeconds = c == u's';
        if (c == u'"')
            quoted = true;
        else if (c == u'[')
            bracket = true;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'y' || c == u'd')
            date = true;
        else if (c == u'h' || c == u's')
            time = true;
        else if (c == u';')
            break; // the first section decides
    }
    if (!date && !time)
        return {};
    return {date ? DateFormat::DateTime : DateFormat::TimeOnly, quint8(fraction)};
}

} // namespace office
