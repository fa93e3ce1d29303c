#include "foundation/FieldReferences.h"

#include "foundation/WholeWords.h"

qsizetype LongestFieldAt(const QString &text, qsizetype from, const QStringList &fields)
{
    qsizetype longest = 0;
    const QStringView rest = QStringView(text).mid(from);
    for (const QString &field : fields)
        if (field.size() > longest && rest.startsWith(field, Qt::CaseInsensitive))
            longest = field.size();
    return longest;
}

QStringList UnmatchedFieldReferences(const QString &text, const QStringList &fields)
{
    QStringList unmatched;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar marker = text.at(i);
        if (marker != ParamMarker && marker != TildeParamMarker)
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && !IsWordDelimiter(text.at(end)))
            ++end;
        if (end == i + 1)
            continue;
        const qsizetype matched = LongestFieldAt(text, i + 1, fields);
        if (matched == 0) {
            const QString reference = text.mid(i, end - i);
            if (!unmatched.contains(reference))
                unmatched.append(reference);
        }
        i += matched > 0 ? matched : end - i - 1;
    }
    return unmatched;
}
