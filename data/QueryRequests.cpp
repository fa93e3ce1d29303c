#include "data/QueryRequests.h"

#include "data/ContentsParams.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/DataDocument.h"
#include "data/EnginePagedQuery.h"
#include "data/KeyValueList.h"
#include "data/KeyListPage.h"
#include "data/PageWindow.h"
#include "data/QueryStep.h"
#include "data/ReplyDocuments.h"
#include "data/ReplyValueForm.h"
#include "data/StatementLiteral.h"
#include "data/StatementUnit.h"
#include "data/TakeNextStatement.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/SqlNormaliser.h"
#include "foundation/BuiltIns.h"
#include "foundation/SafeLiteral.h"

#include <QHash>
#include <climits>
#include <cmath>
#include <QMutexLocker>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {


// The row's key condition: the column compared with its value, bound as a parameter of the
// statement (the first: the designer's text is filled with literals and binds nothing else).
QString rowKeyCondition(const QString &field, adodb::Engine engine)
{
    return field + (engine == adodb::Engine::Postgres ? QStringLiteral("=$1") : QStringLiteral("=?1"));
}

// What a child count is matched by: a value of a number column by its value, so that an integer
// key 5 meets a numeric or double parent written "5.000000" (as the parent condition would);
// any other value by its text.
QString childCountKey(const QString &text, int adoType)
{
    if (!adodb::IsIntegerType(adoType) && !adodb::IsRealType(adoType))
        return text;
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return QString::number(whole);
    const double value = text.toDouble(&ok);
    if (!ok)
        return text;
    if (value == std::trunc(value) && std::abs(value) < 9.0e15)
        return QString::number(qlonglong(value));
    return QString::number(value, 'g', 17);
}

// The number of rows of a keyed query's designed statement (KeyValue, its filter macros emptied)
// per value of the parent field (Text6), keyed by childCountKey of the value.
// False when the grouped statement does not run.
bool groupedChildCounts(CLocalDataService &service, const CSendData &request,
                        const SessionContext &session, QHash<QString, int> *counts)
{
    const ParamLiteral literal = StatementLiteral(service.Connection());
    const QString statement =
        FillReferences(request.KeyValue,
                       {{}, {}, SessionBuiltIns(session), FilterMacros(request.KeyValue, QString(), literal)},
                       literal)
            .trimmed();
    if (!statement.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return false;
    const QString sql = QStringLiteral("select T.%1, count(*) from (%2) T group by T.%1")
                            .arg(request.Text6, statement);
    CADORecordset grouped(&service.Connection());
    QMutexLocker lock(&service.Mutex());
    const QString lastError = service.Connection().GetLastError();
    if (!grouped.OpenQuery(sql)) {
        service.Connection().SetLastError(lastError);
        return false;
    }
    const int rows = grouped.GetRecordCount();
    const int parentType = grouped.GetFieldTypeAt(0);
    counts->reserve(rows);
    for (int r = 0; r < rows; ++r) {
        grouped.MoveTo(r);
        // Parent texts that meet one value ("5" and "5.0") add up.
        (*counts)[childCountKey(grouped.GetFieldTextAt(0, kDecimals, kDateAndTime), parentType)] +=
            grouped.GetFieldTextAt(1, kDecimals, kDateAndTime).toInt();
    }
    return true;
}

// The text of a REQ_QUERY_BY_KEYS cell.
QString keyedCellText(CADORecordset &recordset, int column, const CSendData &request)
{
    if (adodb::IsBinaryType(recordset.GetFieldTypeAt(column)))
        return request.BinaryAsBuffers != 0
            ? recordset.GetFieldTextAt(column, kDecimals, kDateAndTime)
            : recordset.GetFieldRowTextAt(column, kDecimals, kDateAndTime);
    return recordset.GetFieldRowTextAt(column, kDecimals, kDateAndTime);
}

} // namespace

void RunWholeRecordsetQuery(CLocalDataService &service, const PreparedQuery &query,
                            CSendData &request, CGetData &reply)
{
    CADORecordset recordset(&service.Connection());
    bool opened = false;
    // A self-paged query's count comes first: a deep page's search starts from it.
    bool counted = false;
    int count = 0;
    QString totals;
    {
        QMutexLocker lock(&service.Mutex());
        // The count and the page (and a deep page's key list) read one state of the database.
        const adodb::SharedRead oneState(query.SelfPaged ? service.Connection().GetConnection() : nullptr);
        CADORecordset counter(&service.Connection());
        if (query.SelfPaged && !request.CountSql.isEmpty() && OpenPreparedCount(counter, query, request)) {
            counter.GetFieldInt(QStringLiteral("Count"), count);
            totals = BuildTotalsXml(request, counter);
            counted = true;
        }
        const auto connection = service.Connection().GetConnection();
        if (query.SelfPaged && !query.Empty && query.Script.isEmpty() && connection && connection->isOpen()) {
            // A deep page comes from the statement's ordered key list; any other page from the
            // engine with the same tie-break, so that pages neither repeat nor skip rows.
            opened = OpenKeyListPage(service, query.Statement, recordset, counted ? count : -1);
            if (!opened) {
                PreparedQuery tied = query;
                tied.Statement = WithKeyTieBreak(*connection, query.Statement);
                const QString lastError = service.Connection().GetLastError();
                opened = tied.Statement != query.Statement && OpenPreparedQuery(recordset, tied, request);
                if (!opened) { // a view without a key, say: the statement as written reports its error
                    service.Connection().SetLastError(lastError);
                    // A key kept from the catalogue may be gone: it is asked again next time.
                    if (tied.Statement != query.Statement && connection->driver())
                        connection->driver()->forgetTableKeys();
                }
            }
        }
        opened = opened || OpenPreparedQuery(recordset, query, request);
    }
    if (!opened) {
        reply.Message = recordset.GetLastError();
        return;
    }
    if (!recordset.IsOpen()) {
        reply.Status = 1;
        return;
    }
    if (query.SelfPaged) {
        PutRemainingRows(request, recordset, reply);
        if (counted) {
            reply.RecordCount = count;
            reply.TotalsXml = totals;
        }
        reply.PageCount = PageCountOf(reply.RecordCount, request.PageSize);
        reply.PageIndex = request.PageIndex;
        reply.Status = 1;
        return;
    }
    reply.DataXml = SerializeRecordsetXml(request, recordset, reply);
    reply.RecordCount = recordset.GetRecordCount();
    reply.TotalsXml = BuildTotalsXml(request, recordset);
    if (request.PageSize > 0) {
        recordset.SetPageSize(request.PageSize);
        reply.PageCount = recordset.GetPageCount();
    }
    reply.PageIndex = request.PageIndex;
    reply.Status = 1;
}

void HandleQuery(CLocalDataService &service, CSendData &request, CGetData &reply,
                 const SessionContext &session)
{
    const PreparedQuery query =
        PrepareQueryStatement(request, session, StatementLiteral(service.Connection()), &service.Stop());
    if (!query.Refusal.isEmpty()) {
        reply.Message = query.Refusal;
        return;
    }
    // Only a plain SELECT leaves the key lists of deep pages standing.
    if (!query.Empty && !IsSingleSelect(query.Statement))
        service.KeyCache().Invalidate();
    // A read that may be answered again (a window's design) is, while nothing changed. The
    // stamps are taken before the statement runs: a change made meanwhile moves them for the
    // next read.
    const auto connection = service.Connection().GetConnection();
    QString reuseKey, reuseStamp;
    if (request.ReusesReply && connection && !query.Empty && query.Script.isEmpty()
        && query.Count.isEmpty() && query.PendingFilter.isEmpty() && IsSingleSelect(query.Statement)) {
        reuseKey = ReusedReplies::KeyOf(request, query.Statement);
        reuseStamp = connection->changeStamp();
        if (!reuseStamp.isEmpty()) {
            if (const auto kept = service.Reused().Find(reuseKey, connection->accessPolicy().get(), reuseStamp)) {
                const QString date = reply.ServerDate;
                reply = *kept;
                reply.ServerDate = date;
                return;
            }
        }
    }
    // A text of several statements (typed in 高级查询) keeps none of them when one fails.
    RunStatementUnit(service, request, query.Statement, reply, [&] {
        // A page of a query that does not page itself is fetched by the engine, not cut out of
        // the whole result.
        if (RunEnginePagedQuery(service, query, request, reply) == EnginePaging::Done)
            return;
        RunWholeRecordsetQuery(service, query, request, reply);
    });
    if (!reuseStamp.isEmpty() && reply.Status == 1 && !connection->hasRefusal())
        service.Reused().Keep(reuseKey, connection->accessPolicy(), reuseStamp, reply);
}

void HandleMultiQuery(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &)
{
    struct NamedQuery {
        QString name;
        QString sql;
    };
    // A window without lists asks with no query: nothing reaches the engine.
    if (request.Sql == kNoListsDocument) {
        reply.Status = 1;
        reply.DataXml = kNoListsDocument;
        return;
    }
    QList<NamedQuery> queries;
    QXmlStreamReader reader(request.Sql);
    if (!reader.readNextStartElement())
        return;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("ITEM")) {
            reader.skipCurrentElement();
            continue;
        }
        NamedQuery query;
        query.name = reader.attributes().value(QStringLiteral("NAME")).toString();
        query.sql = reader.readElementText(QXmlStreamReader::SkipChildElements);
        queries.append(query);
    }
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return;

    // The lists' queries only read, together in one transaction that only reads: a statement
    // that would write, or controls transactions itself, is refused. The first query that fails
    // ends the request, and the reply names its list with the reason.
    QString statements;
    for (const NamedQuery &query : std::as_const(queries))
        statements += query.sql + QStringLiteral(";\n");
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    // A window without lists asks with no query: nothing reaches the engine.
    if (queries.isEmpty()) {
        reply.Status = 1;
        reply.DataXml = EndXmlDocument(writer, text);
        return;
    }
    QString failed;
    RunReadingUnit(service, statements, reply, [&] {
        CADORecordset recordset(&service.Connection());
        for (const NamedQuery &query : std::as_const(queries)) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("NAME"), query.name);
            if (!recordset.OpenQuery(query.sql)) {
                failed = query.name;
                reply.Message = recordset.GetLastError();
                return;
            }
            if (recordset.IsOpen()) {
                const int count = recordset.GetRecordCount();
                for (int p = 0; p < count && recordset.MoveTo(p); ++p)
                    writer.writeTextElement(QStringLiteral("ITEM"),
                                            recordset.GetFieldTextAt(0, kDecimals, kDateAndTime));
            }
            writer.writeEndElement();
        }
        reply.Status = 1;
    });
    if (reply.Status != 1) {
        reply.Message = failed.isEmpty() ? reply.Message
                                         : QStringLiteral("列表\"%1\"的语句执行失败: %2").arg(failed, reply.Message);
        return;
    }
    reply.DataXml = EndXmlDocument(writer, text);
}

void HandleQueryByKeys(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
{
    CADORecordset recordset(&service.Connection());
    bool opened;
    {
        QMutexLocker lock(&service.Mutex());
        opened = ExpandQueryMacros(service, recordset, request, session);
    }
    if (!opened) {
        reply.Message = recordset.GetLastError();
        return;
    }
    if (!recordset.IsOpen()) {
        reply.Status = 1;
        return;
    }
    const int total = recordset.GetRecordCount();
    reply.RecordCount = total;

    DataDocument doc;
    doc.WriteFields(recordset);
    const int columns = int(doc.ColumnNames().size());
    int keyColumn = -1;
    for (int i = 0; i < columns; ++i)
        if (recordset.GetFieldName(i).compare(request.KeyField, Qt::CaseInsensitive) == 0) {
            keyColumn = i;
            break;
        }
    // The child counts of every row of the level in one grouped count over the designed
    // statement; where that statement cannot be wrapped (a procedure call, say), one count per row.
    QHash<QString, int> grouped;
    const bool haveGrouped = keyColumn >= 0 && !request.Text6.isEmpty()
        && groupedChildCounts(service, request, session, &grouped);
    CADORecordset counter(&service.Connection());
    QStringList cells(columns); // one row's texts, the list kept from row to row
    for (int p = 0; p < total; ++p) {
        recordset.MoveTo(p);
        for (int i = 0; i < columns; ++i)
            cells[i] = keyedCellText(recordset, i, request);
        int count = 0;
        if (haveGrouped) {
            count = grouped.value(
                childCountKey(cells.at(keyColumn), recordset.GetFieldTypeAt(keyColumn)), 0);
        } else {
            // The condition goes where the designer wrote the placeholder in code, never into a
            // literal; its value is bound only when it is there.
            const QString where = QStringLiteral("WhereFilter()");
            const ParamLiteral literal = StatementLiteral(service.Connection());
            const bool whereInCode = OccursInCode(request.KeyValue, where, literal);
            const bool bound = keyColumn >= 0
                && (whereInCode || OccursInCode(request.KeyValue, QStringLiteral("Filter()"), literal));
            const QString condition = bound ? rowKeyCondition(request.Text6, service.Connection().GetEngine()) : QString();
            const QList<QVariant> values = bound
                ? QList<QVariant>{KeyValueParameter(recordset.GetFieldTypeAt(keyColumn),
                                                    KeyListValue{cells.at(keyColumn), false})}
                : QList<QVariant>();
            const QList<QPair<QString, QString>> placeholder = whereInCode
                ? QList<QPair<QString, QString>>{{where, QStringLiteral("Where ") + condition}}
                : QList<QPair<QString, QString>>{{QStringLiteral("Filter()"), condition}};
            const QString countSql = FillReferences(request.KeyValue, {{}, {}, {}, placeholder}, literal);
            QMutexLocker lock(&service.Mutex());
            if (values.isEmpty() ? counter.OpenQuery(countSql) : counter.OpenDesigned({BoundText{countSql, values}}))
                count = counter.GetRecordCount();
        }
        doc.BeginRow();
        doc.RowAttribute(QStringLiteral("CNT"), QString::number(count));
        for (int i = 0; i < columns; ++i)
            doc.Cell(i, cells.at(i));
        doc.EndRow();
    }
    reply.DataXml = doc.Finish();
    reply.Status = 1;
}

namespace {

// The reason a statement is not run whose "?name" values are missing.
QString missingValuesText()
{
    return QStringLiteral("参数替换不全,命令执行退出");
}

// A statement whose "?name" values travel beside it in Contents (a button's statement) is bound
// here in one pass with the built-ins, each value a parameter of its statement on the engine; any
// other statement gets the built-ins. False, with the reason in the reply, when the values cannot
// be read, a name of the statement has none (left in the text, it would run as whatever the engine
// makes of it: SQLite binds NULL) or a value cannot stand where its reference does.
bool fillStatement(CLocalDataService &service, CSendData &request, const SessionContext &session,
                   CGetData &reply, BoundScript *script)
{
    ReferenceSources sources{{}, {}, SessionBuiltIns(session)};
    sources.stop = &service.Stop();
    bool readable = true;
    NamedValues values;
    if (!request.Contents.isEmpty()) {
        values = ContentsValues(request.Contents, &readable);
        sources.question = values.lookup();
    }
    QStringList unfilled;
    QString refusal;
    *script = BindScript(request.Sql, sources, service.Connection(),
                         request.Contents.isEmpty() ? nullptr : &unfilled, &refusal);
    if (!refusal.isEmpty()) {
        reply.Message = refusal;
        return false;
    }
    request.Sql = ScriptText(*script);
    if (readable && unfilled.isEmpty())
        return true;
    reply.Message = missingValuesText();
    return false;
}

} // namespace

void HandleExecuteSql(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &session)
{
    BoundScript script;
    if (!fillStatement(service, request, session, reply, &script))
        return;
    if (QString(request.Sql).remove(u' ').isEmpty()) {
        reply.Status = 1;
        return;
    }
    // Several statements run all or nothing, so that a failing second statement (or a server
    // that stops between two) leaves nothing of the first behind; a failure says why.
    // RecordCount: the rows its INSERT, UPDATE and DELETE statements changed, -1 when it holds
    // none, so that a button does not report as done a change that changed nothing.
    RunStatementUnit(service, request, request.Sql, reply, [&] {
        qint64 changed = -1;
        if (service.Connection().ExecuteDesigned(script, false, &changed)) {
            reply.Status = 1;
            reply.RecordCount = int(std::min<qint64>(changed, INT_MAX));
        } else {
            reply.Message = service.Connection().GetLastError();
        }
    });
}

void HandleExecuteCount(CLocalDataService &service, CSendData &request, CGetData &reply,
                        const SessionContext &session)
{
    // The asynchronous button's statements: run to their end before the reply, all or nothing,
    // and answered as the synchronous button's are, so that a failure is never told as success.
    HandleExecuteSql(service, request, reply, session);
}
