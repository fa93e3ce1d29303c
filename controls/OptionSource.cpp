/*
 * Supplies the options of a list from fixed text, from a statement's reply or from a document of
 * items, and picks out those still to be added. IsOptionStatement tells the two kinds of source
 * apart: FixedOptions splits the one, and OptionQuery or OptionQueryFromWindow builds a request
 * for the other. OptionReplyRows and ContentsItemTexts turn what comes back into plain string
 * lists. The functions share no state.
 */
#include "controls/OptionSource.h"

#include "foundation/ParamFilling.h"
#include "controls/ControlContract.h"
#include "controls/DataReplyDocument.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

#include <QWidget>
#include <QXmlStreamReader>

#include <set>

bool IsOptionStatement(const QString &source)
{
    const QString lower = source.toLower();
    return lower.contains(QLatin1String("select")) || lower.contains(QLatin1String("exec"));
}

QStringList FixedOptions(const QString &source)
{
    return source.split(u';', Qt::SkipEmptyParts);
}

CSendData OptionQuery(const QString &statement)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = statement;
    request.PageSize = 0;
    return request;
}

bool OptionQueryFromWindow(const QString &statement, QObject *window, bool skipEmptyAnswers,
                           CSendData *request)
{
    *request = OptionQuery(statement);
    // Collects the parameters for which the callback gives no value. The request is filled in
    // either way, so only the return value tells whether it may be sent.
    QStringList unfilled;
    request->Contents = StatementValues(
        statement,
        [&](const QString &name) -> std::optional<QString> {
            // Keeps "answered with empty text" apart from "not answered": the first still counts
            // as a value unless skipEmptyAnswers is set.
            bool answered = false;
            const QString value = AskWindowValue(window, name, &answered);
            if (!answered || (skipEmptyAnswers && value.isEmpty()))
                return std::nullopt;
            return value;
        },
        &unfilled);
    return unfilled.isEmpty();
}

bool OptionReplyRows(QWidget *control, int tag, const CGetData &reply, QStringList *rows)
{
    rows->clear();
    // The message is shown whatever the tag is; only the reading of rows below depends on it.
    if (reply.Status == 0 && !reply.Message.isEmpty())
        platform::prompt().messageBox(control, reply.Message, res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
    return tag == 1 && reply.Status == 1 && ReadFirstColumnValues(reply.DataXml, rows);
}

bool ContentsItemTexts(const QString &document, QStringList *texts)
{
    // Items gather in a local list, so a document that fails halfway yields an empty list and not
    // a partial one.
    QStringList read;
    const bool ok = ForEachXmlItem(document, [&read](QXmlStreamReader &reader) {
        read.append(reader.readElementText(QXmlStreamReader::SkipChildElements));
    });
    *texts = ok ? read : QStringList();
    return ok;
}

QStringList OptionsToAdd(const QStringList &present, const QStringList &values)
{
    // The folded texts in order: some item begins with a text exactly when the first item not
    // less than it does, so each test is one search, not a walk over the list.
    std::set<QString> folded;
    for (const QString &item : present)
        folded.insert(item.toCaseFolded());
    QStringList added;
    for (const QString &value : values) {
        if (value.isEmpty())
            continue;
        // With "Apple" present, "app" finds "apple" as the first item not less than it and is
        // skipped, while "Apple pie" is added, since no item begins with it.
        QString key = value.toCaseFolded();
        const auto first = folded.lower_bound(key);
        if (first != folded.end() && first->startsWith(key))
            continue;
        // Later values are tested against this one too: "Pear", "pea" adds only "Pear", but "pea",
        // "Pear" adds both.
        folded.insert(std::move(key));
        added.append(value);
    }
    return added;
}
