/*
 * Puts values into the marked references of designer texts. The values come from a lookup, a
 * window's controls or an XML data document; FillReferences then splices them into the text as
 * literals chosen by their place, in one pass, so an inserted value is not read for references
 * itself. StatementValues leaves the statement alone and writes the answers to a document beside
 * it. FillParamDefaults instead replaces whole words in a copy, step by step.
 */
#include "foundation/ParamFilling.h"

#include "foundation/BuiltIns.h"
#include "foundation/MessageType.h"
#include "foundation/ReferenceNames.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"

#include <QList>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

FilledText FillDesignerText(const QString &text, const ReferenceLookup &lookup, ParamLiteral kind,
                            bool withBuiltIns)
{
    FilledText filled;
    QSet<QString> answered;
    // Wraps lookup to note which names were answered. The wrapper is never an empty function, so
    // even without a lookup the references are scanned and land in unfilled. For "?NAME已登记"
    // answered by its shorter name, answered holds "NAME", not the whole run.
    const ReferenceLookup counting = [&](const QString &name) {
        std::optional<QString> value = lookup ? lookup(name) : std::nullopt;
        filled.fromValues = filled.fromValues || value.has_value();
        if (value)
            answered.insert(name);
        return value;
    };
    filled.text = FillReferences(text, {counting, {}, withBuiltIns ? UserBuiltIns() : BuiltInValues()},
                                 kind, &filled.unfilled, &filled.refusal, &filled.bindings);
    // The designer's text without the references that got a value.
    const QString rest = FillReferences(
        text,
        {[&answered](const QString &name) {
             // An empty value makes an answered reference vanish from the text. With only x
             // answered, "a=?x b=?y" becomes "a= b=?y", so a marker is left; a "?" inside x's
             // value plays no part.
             return answered.contains(name) ? std::optional<QString>(QString()) : std::nullopt;
         },
         {}, {}},
        ParamLiteral::AsWritten);
    filled.markerLeft = rest.contains(ParamMarker);
    return filled;
}

QString StatementValues(const QString &statement, const ReferenceLookup &lookup, QStringList *unfilled)
{
    return StatementValues(QStringList{statement}, lookup, unfilled);
}

QString StatementValues(const QStringList &statements, const ReferenceLookup &lookup, QStringList *unfilled)
{
    // Every reference outside comments: with a lookup that never answers, all are listed.
    QStringList references;
    // Compared as written and across all statements: "?id" and "?ID" are asked separately and each
    // gets its own ITEM.
    QSet<QString> listed;
    for (const QString &statement : statements)
        for (const QString &reference : UnfilledReferences(
                 statement, {[](const QString &) { return std::optional<QString>(); }, {}, {}}, ParamLiteral::Sql))
            if (!listed.contains(reference)) {
                listed.insert(reference);
                references.append(reference);
            }
    QString document;
    QXmlStreamWriter writer(&document);
    writer.writeStartElement(QStringLiteral("Contents"));
    bool any = false;
    for (const QString &reference : references) {
        if (reference.at(0) != ParamMarker)
            continue;
        // The whole run's value, else that of its longest shorter name with one.
        const QString run = reference.mid(1);
        qsizetype length = 0;
        // The check on lookup must come first, because FindReferenceValue calls it
        // unconditionally. length is set only when a value is found: for the run "NAME已登记"
        // answered as "NAME" it is 4, which cuts KEY to that name.
        if (const std::optional<QString> value = lookup ? FindReferenceValue(run, lookup, &length) : std::nullopt) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), run.left(length));
            writer.writeCharacters(*value);
            writer.writeEndElement();
            any = true;
        } else if (unfilled) {
            unfilled->append(reference);
        }
    }
    writer.writeEndElement();
    // The writer has produced a Contents element even when nothing was answered, so any decides,
    // not the length of document.
    return any ? document : QString();
}

ParamLiteral MessageParameterLiteral(int messageType)
{
    return messageType == MT_FUZZY_FILTER || messageType == MT_REBUILD_TREE ? ParamLiteral::Sql
                                                                            : ParamLiteral::AsWritten;
}

FilledText FillMessageParameter(const QString &stored, int messageType, const ReferenceLookup &lookup)
{
    // Nothing is scanned on this path: ok() holds and markerLeft stays false even when stored
    // contains references.
    if (messageType == MT_OPEN_WINDOW || messageType == MT_EXPORT_WORD)
        return {stored, {}, {}, false};
    return FillDesignerText(stored, lookup, MessageParameterLiteral(messageType));
}

QList<QPair<QString, QString>> AskReferenceValues(const QString &text, const ReferenceLookup &ask,
                                                  bool stopAtFirstMissing)
{
    QList<QPair<QString, QString>> answers;
    for (const QString &run : ExtractParamNames(text).split(u';', Qt::SkipEmptyParts)) {
        bool answered = false;
        // The run "NAME已登记" is asked as "NAME已登记", "NAME已登", "NAME已" and "NAME". The first answer
        // ends the search, an empty text included, and is kept under the name that got it.
        for (const QString &name : QStringList{run} + ShorterReferenceNames(run)) {
            if (const std::optional<QString> answer = ask(name)) {
                answers.append({name, *answer});
                answered = true;
                break;
            }
        }
        // What was answered before the gap is still returned and filled in.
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
    // NamedValues folds case and keeps the first value of a name, so a name answered for two
    // different runs does no harm here. FillReferences then finds the shorter names again by
    // itself.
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
    // The lookup holds the bare pointer, so it must not be used after window is gone.
    return [window](const QString &name) -> std::optional<QString> {
        MessageArgs args;
        args.Target = name;
        // Delivered tells an empty value from no answer at all, so it has to be cleared before the
        // message goes out.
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
    // Walks the children of the root and ends at the root's closing tag.
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        // Reading the text also consumes the element up to its end tag, which keeps the loop at
        // the level of the root's children. Nested text is joined: <A>1<b>2</b></A> gives A the
        // value "12".
        values->insert(name, reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    // Values read before an error remain in values, so a caller must look at the result before
    // using them.
    return !reader.hasError();
}

QString UsedValuesDocument(const QString &text, const NamedValues &values)
{
    QString used;
    QXmlStreamWriter writer(&used);
    writer.writeStartElement(QStringLiteral("Contents"));
    QString names = ExtractParamNames(text);
    while (!names.isEmpty()) {
        // Taking the name off the list is what moves the loop towards its end.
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
    // Must run before text is overwritten, since the names are read from its references.
    const QString used = UsedValuesDocument(text, values);
    text = FillReferences(text, {values.lookup(), {}, {}}, literal, unfilled);
    return used;
}

namespace {

// Judges each name by the untouched input and replaces it in copy, because earlier replacements
// have already shifted the positions there. "D = '?d' AND N = ?n" becomes "D = '1900-01-01' AND N
// = 0".
void fillDefaults(const QString &input, QString &copy, QChar marker, const QString &names)
{
    QString list = names;
    while (!list.isEmpty()) {
        const QString name = PopToken(list, QStringLiteral(";"));
        if (name.isEmpty())
            continue;
        const QString reference = marker + name;
        const qsizetype first = input.indexOf(reference);
        // The test for first > 0 covers both a reference that opens the text and one not found
        // (-1); neither has a character before it to read, and both get "0".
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
    // Both calls take names and quotes from text, not from the partly filled copy. Macros are
    // expanded afterwards, so what they insert is not touched by the parameter defaults.
    fillDefaults(text, copy, ParamMarker, ExtractParamNames(text));
    fillDefaults(text, copy, TildeParamMarker, ExtractTildeParamNames(text));
    copy = ExpandFilterMacros(copy, QString());
    ReplaceUserMacros(copy, ParamLiteral::Sql);
    return copy;
}
