#include "data/RowReferences.h"

#include "data/CADORecordset.h"
#include "data/ReplyValueForm.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"

#include <QStringList>

namespace {


QStringList referenceNames(const QString &text)
{
    QStringList names;
    qsizetype pos = text.indexOf(TildeParamMarker);
    while (pos >= 0) {
        qsizetype end = pos + 1;
        while (end < text.size() && !IsWordDelimiter(text.at(end)))
            ++end;
        const QString name = text.mid(pos + 1, end - pos - 1);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
        pos = text.indexOf(TildeParamMarker, pos + 1);
    }
    return names;
}

} // namespace

void ReplaceReferenceLiteral(QString &text, const QString &reference, const QString &value)
{
    if (reference.isEmpty())
        return;
    qsizetype pos = text.indexOf(reference);
    while (pos >= 0) {
        const QString literal = LiteralAt(text, pos, value, ParamLiteral::Sql);
        text.replace(pos, reference.size(), literal);
        pos = text.indexOf(reference, pos + literal.size());
    }
}

void SubstituteRowReferences(QString &text, CADORecordset &recordset)
{
    if (text.isEmpty() || !recordset.IsOpen() || recordset.IsEOF() || recordset.IsBOF())
        return;
    for (const QString &name : referenceNames(text))
        ReplaceReferenceLiteral(text, TildeParamMarker + name,
                                recordset.GetFieldText(name, kDecimals, kDateAndTime));
}
