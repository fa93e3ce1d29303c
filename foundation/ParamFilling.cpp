#include "foundation/ParamFilling.h"

#include "foundation/BuiltIns.h"
#include "foundation/MessageType.h"
#include "foundation/ReferenceNames.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"

#include <QList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QList<QPair<QString, QString>> AskReferenceValues(const QString &text, const ReferenceLookup &ask,
                                                  bool stopAtFirstMissing)
{
    QList<QPair<QString, QString>> answers;
    QString names = ExtractParamNames(text);
    while (!names.isEmpty()) {
        const QString run = PopToken(names, QStringLiteral(";"));
        if (run.isEmpty())
            continue;
        bool answered = false;
        for (const QString &name : QStringList{run} + ShorterReferenceNames(run)) {
            if (const std::optional<QString> answer = ask(name)) {
                answers.append({name, *answer});
                answered = true;
                break;
            }
        }
        if (!answered && stopAtFirstMissing)
            break;
    }
    return answers;
}

namespace {

QString fillAnswers(const QString &text, const QList<QPair<QString, QString>> &answers,
                    ParamLiteral literal)
{
    if (answers.isEmpty())
        return text;
    NamedValues values;
    for (const auto &[name, value] : answers)
        values.insert(name, value);
    return FillReferences(text, {values.lookup(), {}, {}}, literal);
}

} // namespace

QString FillAskedReferences(const QString &text, const ReferenceLookup &ask, ParamLiteral literal)
{
    return fillAnswers(text, AskReferenceValues(text, ask), literal);
}

ReferenceLookup WindowValueLookup(QObject *window)
{
    return [window](const QString &name) -> std::optional<QString> {
        MessageArgs args;
        args.Target = name;
        args.Delivered = 0;
        SendMessage(window, WM_SENDTOWND, MT_GET_VALUE, LPARAM(&args));
        if (args.Delivered)
            return args.Value;
        return std::nullopt;
    };
}

QString SubstituteParamsFromWindow(const QString &text, QObject *window, ParamLiteral literal,
                                   bool stopAtFirstMissing)
{
    return fillAnswers(text, AskReferenceValues(text, WindowValueLookup(window), stopAtFirstMissing),
                       literal);
}

bool ReadDataDocumentValues(const QString &dataDocument, NamedValues *values)
{
    QXmlStreamReader reader(dataDocument);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        values->insert(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return !reader.hasError();
}

QString UsedValuesDocument(const QString &text, const NamedValues &values)
{
    QString used;
    QXmlStreamWriter writer(&used);
    writer.writeStartElement(QStringLiteral("Contents"));
    QString names = ExtractParamNames(text);
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        if (name.isEmpty())
            continue;
        if (const std::optional<QString> value = values.find(name)) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), name);
            writer.writeCharacters(*value);
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
    return used;
}

QString SubstituteParamsFromData(QString &text, const QString &dataDocument, ParamLiteral literal,
                                 QStringList *unfilled)
{
    NamedValues values;
    if (!ReadDataDocumentValues(dataDocument, &values))
        return {};
    const QString used = UsedValuesDocument(text, values);
    text = FillReferences(text, {values.lookup(), {}, {}}, literal, unfilled);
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
