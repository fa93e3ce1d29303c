#include "controls/OptionSource.h"

#include "controls/ControlContract.h"
#include "controls/DataReplyDocument.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "shell/core/SafeLiteral.h"
#include "shell/core/WholeWords.h"
#include "shell/core/XmlItems.h"

bool IsOptionStatement(const QString &source)
{
    const QString lower = source.toLower();
    return lower.contains(QLatin1String("select")) || lower.contains(QLatin1String("exec"));
}

QStringList FixedOptions(const QString &source)
{
    return source.split(u';', Qt::SkipEmptyParts);
}

QString FillOptionParameters(const QString &statement, QObject *window, bool skipEmptyAnswers)
{
    QString sql = statement;
    QString names = ExtractParamNames(statement);
    while (!names.isEmpty()) {
        const QString name = PopToken(names, QStringLiteral(";"));
        if (name.isEmpty())
            continue;
        bool answered = false;
        const QString value = AskWindowValue(window, name, &answered);
        if (answered && !(skipEmptyAnswers && value.isEmpty()))
            ReplaceWholeWordLiteral(sql, ParamMarker + name, value, ParamLiteral::Sql);
    }
    return sql;
}

CSendData OptionQuery(const QString &statement)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = statement;
    request.PageSize = 0;
    return request;
}

bool OptionReplyRows(QWidget *control, int tag, const CGetData &reply, QStringList *rows)
{
    rows->clear();
    if (reply.Status == 0 && !reply.Message.isEmpty())
        platform::prompt().messageBox(control, reply.Message, res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
    return tag == 1 && reply.Status == 1 && ReadFirstColumnValues(reply.DataXml, rows);
}

bool ContentsItemTexts(const QString &document, QStringList *texts)
{
    texts->clear();
    QList<XmlItem> items;
    if (!ReadXmlItems(document, &items))
        return false;
    for (const XmlItem &item : std::as_const(items))
        texts->append(item.text);
    return true;
}

bool HasItemStartingWith(const QStringList &items, const QString &text)
{
    for (const QString &item : items)
        if (item.startsWith(text, Qt::CaseInsensitive))
            return true;
    return false;
}

QStringList OptionsToAdd(const QStringList &present, const QStringList &values)
{
    QStringList all = present;
    QStringList added;
    for (const QString &value : values) {
        if (value.isEmpty() || HasItemStartingWith(all, value))
            continue;
        all.append(value);
        added.append(value);
    }
    return added;
}
