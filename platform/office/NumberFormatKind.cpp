#include "platform/office/NumberFormatKind.h"

namespace office {

// Built-in number formats that show dates or times.
int BuiltInDateKind(int id)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return 1;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return 2;
    return 0;
}

// A format code shows a date when it has day or year parts, a time-only value when it has only
// hours or seconds; quoted texts, escapes and [colour] sections do not count.
int FormatCodeDateKind(const QString &code)
{
    bool date = false, time = false, quoted = false, bracket = false;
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
            continue;
        }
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
    return date ? 1 : time ? 2 : 0;
}

} // namespace office
