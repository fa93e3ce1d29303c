/*
 * Runs the conversion as one pass: dialog, column check, list of module IDs, then fetch, build and
 * store for each module. The database helpers send their requests through routeOk and report
 * failure as false or null. Failing to prepare ends the run, while a failure on a single module
 * lets the loop go on.
 */
#include "panel/ModelConversion.h"

#include "data/BoundStatement.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "panel/PanelHtml.h"
#include "platform/Prompt.h"
#include "shell/CConDlg.h"

#include <QStringList>

#include <utility>

namespace {

constexpr int kUpdateNode = 2;

// Routes the request and waits for its reply; true when it was answered with status 1.
bool routeOk(CSendData &request, CGetData &reply)
{
    // Both results have to be 1: the one RouteRequest returns and the status inside the reply.
    return RouteRequest(request, RequestGateway(), reply) == 1 && reply.Status == 1;
}

bool routeQuery(const QString &sql, CGetData &reply, int binaryAsBuffers = 0)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.BinaryAsBuffers = binaryAsBuffers;
    request.Sql = sql;
    return routeOk(request, reply);
}

// Adds the page columns to table model where they are missing, in the form of the database's
// engine; false when the catalogue cannot be read or a column cannot be added.
bool ensurePageColumns()
{
    const bool postgres = g_process.DbKind == 1;
    CGetData present;
    const QString catalogue =
        postgres ? QStringLiteral("select column_name from information_schema.columns where "
                                  "table_schema=current_schema() and lower(table_name)='model' and "
                                  "lower(column_name) in ('showobjectstr','initctrl')")
                 : QStringLiteral("select name from pragma_table_info('model') where "
                                  "lower(name) in ('showobjectstr','initctrl')");
    QList<ReplyRow> rows;
    if (!routeQuery(catalogue, present) || !ReadReplyRows(present.DataXml, &rows))
        return false;
    QStringList found;
    // The two catalogue queries name their result column differently (column_name and name), so
    // the cells are taken by position, whatever their name, and lower-cased for the comparison
    // below.
    for (const ReplyRow &row : std::as_const(rows))
        for (const ReplyCell &cell : row)
            found << cell.text.trimmed().toLower();
    QStringList statements;
    if (!found.contains(QLatin1String("showobjectstr")))
        statements << (postgres ? QStringLiteral("alter table model add ShowObjectStr text")
                                : QStringLiteral("alter table model add ShowObjectStr ntext"));
    if (!found.contains(QLatin1String("initctrl")))
        statements << QStringLiteral("alter table model add InitCtrl varchar(255)");
    // With both columns present no request is sent, so running the conversion again does not alter
    // the table.
    if (statements.isEmpty())
        return true;
    CSendData request;
    request.Command = REQ_EXECUTE_SQL;
    // When both columns are missing, the two statements travel in one request, separated by a
    // semicolon.
    request.Sql = statements.join(u';');
    CGetData reply;
    return routeOk(request, reply);
}

// The stored design of the module, or null when it cannot be fetched or read.
std::unique_ptr<CDlgFile1> fetchDesign(const QString &id)
{
    CGetData reply;
    // The ID goes into the statement as a number, never as raw text. The final 1 asks for binary
    // data as buffers, which the lookup below depends on.
    if (!routeQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id.toInt()),
                    reply, 1))
        return nullptr;
    QList<ReplyRow> rows;
    if (!ReadReplyRows(reply.DataXml, &rows) || rows.isEmpty())
        return nullptr;
    // The cell carries an index into the reply's buffers, not the design bytes, and is looked up
    // by its upper-case name.
    const QByteArray *bytes = ReplyBufferBytes(reply, rows.first().value(QStringLiteral("SHOWOBJECT")).bufIndex);
    if (!bytes)
        return nullptr;
    return ObjectAs<CDlgFile1>(ReadArchiveImage(*bytes));
}

bool storePage(const QString &id, const QString &html, const QString &dataBound)
{
    const QString contents = KeyValueDocument(
        {{QStringLiteral("SHOWOBJECTSTR"), html}, {QStringLiteral("INITCTRL"), dataBound}});
    CSendData request;
    request.Command = REQ_EDIT_MODEL_NODE;
    request.Param = kUpdateNode;
    request.KeyValue = id;
    request.Contents = contents;
    CGetData reply;
    return routeOk(request, reply);
}

void showBox(QWidget *owner, const QString &text, const QString &caption)
{
    platform::prompt().messageBox(owner, text, caption, platform::MB_OK);
}

} // namespace

// Each module is stored by its own request, so pages stored before a later failure stay stored.
void ConvertModelDesigns(QWidget *frame)
{
    CConDlg dialog;
    // Any result other than 1 ends the run before a request is sent from here.
    if (dialog.DoModal() != 1)
        return;
    CGetData list;
    QList<ReplyRow> rows;
    // The columns have to exist before the loop stores into them; the short circuit also keeps the
    // list query from running when they could not be added.
    if (!ensurePageColumns()
        || !routeQuery(QStringLiteral("select ID from model where NodeType>=2 and NodeType<>4"), list)
        || !ReadReplyRows(list.DataXml, &rows)) {
        showBox(frame, QStringLiteral("访问数据库失败"), QString());
        return;
    }
    bool storeFailed = false;
    for (const ReplyRow &row : std::as_const(rows)) {
        const QString id = row.value(QStringLiteral("ID")).text.trimmed();
        // fetchDesign would turn text that is no number into ID 0, so such rows are passed over
        // here.
        if (!IsDecimalInteger(id))
            continue;
        // Mode 1 limits the run to the checked IDs; any other mode converts every listed module.
        if (dialog.ConvertMode == 1 && !dialog.CheckedIds.contains(id))
            continue;
        // A design that cannot be fetched or read is skipped; the others go on.
        const std::unique_ptr<CDlgFile1> design = fetchDesign(id);
        if (!design)
            continue;
        QString dataBound;
        const QString html = BuildPanelHtml(design.get(), dataBound);
        // An empty page is not stored and does not count as a failure. One refused store sets the
        // flag for the whole run, but the remaining modules are still tried.
        if (!html.isEmpty() && !storePage(id, html, dataBound))
            storeFailed = true;
    }
    // A refused store (a user without the design right over the server) is not reported as done.
    if (storeFailed)
        showBox(frame, QStringLiteral("访问数据库失败"), QString());
    else
        showBox(frame, QStringLiteral("转换完成"), QStringLiteral("提示"));
}
