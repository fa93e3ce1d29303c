#include "data/ContentsParams.h"

#include "data/KeyValueItems.h"
#include "foundation/WholeWords.h"

NamedValues ContentsValues(const QString &contents)
{
    NamedValues values;
    for (const auto &[key, value] : ReadKeyValueItems(contents, false))
        values.insert(key, value);
    return values;
}

void FillParamsFromContents(QString &text, const QString &contents, ParamLiteral literal,
                            QString *refusal)
{
    if (!text.contains(ParamMarker))
        return;
    text = FillReferences(text, {ContentsValues(contents).lookup(), {}, {}}, literal, nullptr, refusal);
}
