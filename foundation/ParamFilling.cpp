#include "foundation/ParamFilling.h"

#include "foundation/BuiltIns.h"
#include "foundation/MessageType.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"

#include <QList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QString SubstituteParamsFromWindow(const QString &text, QObject *window, ParamLiteral literal,
                                   bool stopAtFirstMissing)
{
    QString out = text;
    QString names = ExtractParamNames(text);
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        if (name.isEmpty())
            continue;
        MessageArgs args;
        args.Target = name;
        args.Delivered = 0;
        SendMessage(window, WM_SENDTOWND, MT_GET_VALUE, LPARAM(&args));
        if (args.Delivered)
            ReplaceWholeWordLiteral(out, ParamMarker + name, args.Value, literal);
        else if (stopAtFirstMissing)
            break;
    }
    return out;
}

QString SubstituteParamsFromData(QString &text, const QString &dataDocument, ParamLiteral literal)
{
    struct Named {
        QString name;
        QString value;
    };
    QList<Named> values;
    QXmlStreamReader reader(dataDocument);
    if (!reader.readNextStartElement())
        return {};
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        values.append({name, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
    }
    if (reader.hasError())
        return {};

    QString used;
    QXmlStreamWriter writer(&used);
    writer.writeStartElement(QStringLiteral("Contents"));
    QString names = ExtractParamNames(text);
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        if (name.isEmpty())
            continue;
        for (const Named &v : values) {
            if (v.name != name)
                continue;
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), name);
            writer.writeCharacters(v.value);
            writer.writeEndElement();
            ReplaceWholeWordLiteral(text, ParamMarker + name, v.value, literal);
            break;
        }
    }
    writer.writeEndElement();
    return used;
}

namespace {

void fillDefaults(const QString &input, QString &copy, QChar marker, const QString &names)
{
    QString list = names;
    while (!list.isEmpty()) {
        const QString name = PopToken(list, QStringLiteral(";"));
        if (name.isEmpty())
            continue;
        const QString reference = marker + name;
        const qsizetype first = input.indexOf(reference);
        const bool quoted =
            first > 0 && (input.at(first - 1) == u'\'' || input.at(first - 1) == u'#');
        ReplaceWholeWord(copy, reference,
                         quoted ? QStringLiteral("1900-01-01") : QStringLiteral("0"), 0);
    }
}

} // namespace

QString FillParamDefaults(const QString &text)
{
    QString copy = text;
    fillDefaults(text, copy, ParamMarker, ExtractParamNames(text));
    fillDefaults(text, copy, TildeParamMarker, ExtractTildeParamNames(text));
    copy = ExpandFilterMacros(copy, QString());
    ReplaceUserMacros(copy, ParamLiteral::Sql);
    return copy;
}
