/*
 * Reads a key/value document into named values and fills the references of a text from them.
 */
#include "data/ContentsParams.h"

#include "foundation/XmlItems.h"
#include "foundation/WholeWords.h"

#include <QXmlStreamReader>

NamedValues ContentsValues(const QString &contents, bool *readable)
{
    NamedValues values;
    const bool read = ForEachXmlItem(contents, [&values](QXmlStreamReader &reader) {
        const QString key = reader.attributes().value(QStringLiteral("KEY")).toString();
        values.insert(key, reader.readElementText(QXmlStreamReader::IncludeChildElements));
    });
    if (readable)
        *readable = read;
    // A document that breaks off half way has already given some values; they are dropped, so that
    // no script is filled from part of a record.
    return read ? values : NamedValues();
}

void FillParamsFromContents(QString &text, const QString &contents)
{
    if (!text.contains(ParamMarker))
        return;
    text = FillReferences(text, {ContentsValues(contents).lookup(), {}, {}}, ParamLiteral::Sql);
}
