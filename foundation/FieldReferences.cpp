/*
 * Scans a text once from left to right, cuts out the run of name characters after each marker and
 * collects the runs in which FindReferenceValue finds no field.
 */
#include "foundation/FieldReferences.h"

#include "foundation/ReferenceNames.h"
#include "foundation/WholeWords.h"

QStringList UnmatchedFieldReferences(const QString &text, const QStringList &fields)
{
    const ReferenceLookup isField = [&fields](const QString &name) -> std::optional<QString> {
        for (const QString &field : fields)
            if (field.compare(name, Qt::CaseInsensitive) == 0)
                return field;
        return std::nullopt;
    };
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
        const QString run = text.mid(i + 1, end - i - 1);
        qsizetype matched = 0;
        if (!FindReferenceValue(run, isField, &matched)) {
            const QString reference = text.mid(i, end - i);
            // The marker is part of the comparison and case counts, so "?abc", "~abc" and "?Abc"
            // are three entries.
            if (!unmatched.contains(reference))
                unmatched.append(reference);
            matched = run.size();
        }
        // Stops on the last character consumed, as the loop adds one more: with the field 姓名,
        // "?姓名您好" goes on at 您.
        i += matched;
    }
    return unmatched;
}
