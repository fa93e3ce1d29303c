/*
 * Carries the two documents of a login reply into the session globals and the main frame.
 * ApplyLoginReply drives it: it takes the token, sorts the items of the totals document by key,
 * then adds the rows of the data document to the frame's rights tree. The readers keep no state
 * and report no errors; unreadable input shows up as zeros, empty texts or an invalid time.
 */
#include "admin/LoginReply.h"

#include "data/CGetData.h"
#include "shell/CMainFrame.h"
#include "foundation/Session.h"
#include "foundation/ProcessFacts.h"

#include <QLocale>
#include <QXmlStreamReader>

QHash<QString, QString> ReadContentsItems(const QString &xml)
{
    QHash<QString, QString> items;
    QXmlStreamReader reader(xml);
    // atEnd also turns true on an XML error, so a damaged document gives the items read before the
    // damage.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("ITEM")) {
            const QString key = reader.attributes().value(QLatin1String("KEY")).toString();
            // Of two items with the same KEY the later one wins. The call also moves the reader
            // past the item's end tag.
            items.insert(key, reader.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
    return items;
}

// "-1" and " True " give 1; "0", an empty text and "yes" give 0.
int FlagValue(const QString &text)
{
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    return value.toInt() != 0 ? 1 : 0;
}

UserFunctionTree ReadRightsRows(const QString &xml)
{
    UserFunctionTree tree;
    QXmlStreamReader reader(xml);
    // Counts the open elements: the root is 1, a ROW 2, its columns 3. Each start must be matched
    // by one decrement, or later rows would no longer be recognised.
    int depth = 0;
    bool inRow = false;
    UserFunctionNode row;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("ROW")) {
                inRow = true;
                row = UserFunctionNode(); // every row starts from zeros and empty texts
            } else if (depth == 3 && inRow) {
                const QString name = reader.name().toString();
                const QString text =
                    reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth; // readElementText consumed the end element
                if (name == QLatin1String("ID")) row.ID = text.toInt();
                else if (name == QLatin1String("PARENTID")) row.ParentID = text.toInt();
                else if (name == QLatin1String("NODENAME")) row.NodeName = text;
                else if (name == QLatin1String("NODETYPE")) row.NodeType = text.toInt();
                else if (name == QLatin1String("NODESHOW")) row.NodeShow = FlagValue(text);
                else if (name == QLatin1String("READONLY")) row.ReadOnly = FlagValue(text);
                else if (name == QLatin1String("NOADD")) row.NoAdd = FlagValue(text);
                else if (name == QLatin1String("NODELETE")) row.NoDelete = FlagValue(text);
                else if (name == QLatin1String("CTRLSET")) row.CtrlSet = text;
                else if (name == QLatin1String("SHOWTYPE")) row.ShowType = text.toInt();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The row is stored only at its own end tag, so one cut off by a damaged document is
            // not added.
            if (depth == 2 && inRow) {
                inRow = false;
                // A row without a NODESHOW column still holds 0 here and is dropped as well.
                if (row.NodeShow != 0)
                    tree.append(row);
            }
            --depth;
        }
    }
    return tree;
}

QDateTime ReadLastTime(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return {};
    // The fixed forms come first because the locale's short form depends on the program's default
    // locale. A date alone, such as "2020-01-31", gives midnight of that day.
    QDateTime time = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        time = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd"));
    if (!time.isValid())
        time = QLocale().toDateTime(value, QLocale::ShortFormat);
    return time;
}

void ApplyLoginReply(const CGetData &reply, CMainFrame *frame)
{
    g_nSessionToken = reply.Token;
    const QHash<QString, QString> items = ReadContentsItems(reply.TotalsXml);
    // The hash has no fixed order, so no branch may rely on another key having been handled. Keys
    // must match exactly, including case, and unknown ones are ignored. Branches above the frame
    // test work without a frame; those below it need one.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        if (key == QLatin1String("MAYDESIGN")) g_nMayDesign = FlagValue(value);
        else if (key == QLatin1String("GROUPLEVEL")) g_strUserLevel = value;
        else if (key == QLatin1String("PARENTLEVEL")) g_strParentLevel = value;
        else if (key == QLatin1String("GROUPNAME")) g_strGroupName = value;
        else if (key == QLatin1String("MAINWNDCAPTION")) g_strMainCaption = value;
        else if (key == QLatin1String("ISLEVEL")) g_nIsLevel = FlagValue(value);
        else if (key == QLatin1String("SQLVERSION")) g_process.DbKind = value.toInt();
        else if (!frame) continue;
        else if (key == QLatin1String("AUTOSET")) frame->AutoSet() = value;
        else if (key == QLatin1String("NAVIGATENAME")) frame->NavigateName() = value;
        else if (key == QLatin1String("LASTTIME")) {
            // An unreadable time leaves the frame's present value alone.
            const QDateTime time = ReadLastTime(value);
            if (time.isValid())
                frame->LastLoginTime() = time;
        }
    }
    // Nothing here empties the tree first, so a second call on the same frame adds its rows to the
    // earlier ones.
    if (frame)
        frame->RightsTree().append(ReadRightsRows(reply.DataXml));
}
