/*
 * Gives property dialogs shared services: picking a combo box item by text, finding out which
 * columns a statement returns, and styling a table as a list. The column lookup fills in the
 * statement's parameters, sends it as a query and reads the column descriptions from the reply.
 * The name lookup is built on top of it.
 */
#include "designer/PropertyHelpers.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ParamFilling.h"

#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QPalette>
#include <QTableWidget>

int SelectComboText(QComboBox *combo, const QString &text)
{
    int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Unlike the first search this one ignores case: where no item equals edit1, Edit10 can be
    // selected.
    if (index < 0)
        index = combo->findText(text, Qt::MatchStartsWith);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index;
}

void SelectExactText(QComboBox *combo, const QString &text)
{
    // findText gives -1 when nothing matches, and index -1 clears the selection.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool QueryStatementColumns(const QString &statement, QList<DataReplyColumn> *columns, int pageSize)
{
    if (statement.trimmed().isEmpty())
        return false;
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = FillParamDefaults(statement);
    request.PageSize = pageSize;
    // Without a page size the page index keeps the request's default.
    if (pageSize > 0)
        request.PageIndex = 1;
    CGetData reply;
    DataReplyDocument document;
    // Status and document are looked at only after a successful send, and the output is written
    // once all three checks have passed.
    if (!SendRequest(reply, request) || reply.Status != 1
        || !ReadDataReply(reply.DataXml, &document))
        return false;
    *columns = document.columns;
    return true;
}

bool QueryStatementColumnNames(const QString &statement, QStringList *names, int pageSize)
{
    QList<DataReplyColumn> columns;
    if (!QueryStatementColumns(statement, &columns, pageSize))
        return false;
    // Cleared only after the query succeeded, so a failure leaves the caller's names as they were.
    names->clear();
    for (const DataReplyColumn &column : std::as_const(columns))
        names->append(column.name);
    return true;
}

void StyleReportList(QTableWidget *list, bool textBackground)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setShowGrid(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    QPalette palette = list->palette();
    if (textBackground)
        palette.setColor(QPalette::Base, QColor(247, 247, 255));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    list->setPalette(palette);
}
