#include "data/ContentsParams.h"

#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

void FillParamsFromContents(QString &text, const QString &contents)
{
    QString names = ExtractParamNames(text);
    if (names.isEmpty())
        return;
    QList<XmlItem> items;
    if (!ReadXmlItems(contents, &items))
        return;
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        for (const XmlItem &item : std::as_const(items)) {
            if (item.attribute(QStringLiteral("KEY")) != name)
                continue;
            ReplaceWholeWordLiteral(text, ParamMarker + name, item.text, ParamLiteral::Sql);
            break;
        }
    }
}
