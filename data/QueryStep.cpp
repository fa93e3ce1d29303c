#include "data/QueryStep.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/DataDocument.h"
#include "data/RequestCode.h"
#include "data/StatementLiteral.h"
#include "foundation/BuiltIns.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

const QString kPageIndexMacro = QStringLiteral("PageIndex()");
const QString kPageSizeMacro = QStringLiteral("PageSize()");
const QString kOrderFilterMacro = QStringLiteral("OrderFilter(");
const QString kEmptyDate = QStringLiteral("1900-01-01 00:00:00");

// One key condition by the field's ADO type.
QString keyCondition(const QString &field, int type, QString value)
{
    switch (type) {
    case 7: // adDate: an Access date literal, which takes only date characters
        if (value.isEmpty())
            value = kEmptyDate;
        return IsDateLiteralText(value) ? field + QStringLiteral("=#") + value + u'#'
                                 : field + u'=' + SqlStringLiteral(value);
    case 133:
    case 134:
    case 135:
        if (value.isEmpty())
            value = kEmptyDate;
        return field + u'=' + SqlStringLiteral(value);
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
        return field + u'=' + SqlStringLiteral(value);
    default:
        if (value.isEmpty())
            value = QStringLiteral("0");
        return field + u'=' + (IsPlainNumber(value) ? value : SqlStringLiteral(value));
    }
}

// The "OrderFilter(default)" macro of a self-paged text, as a code macro: from the first
// "OrderFilter(" after the first character through the first ")" after it, to "Order by " and the
// sort order, or the default without one.
QList<QPair<QString, QString>> orderFilterMacro(const QString &s, const QString &sortOrder)
{
    const qsizetype at = s.indexOf(kOrderFilterMacro);
    if (at <= 0)
        return {};
    const qsizetype close = s.indexOf(u')', at);
    if (close < 0)
        return {};
    const QString fallback = s.mid(at + kOrderFilterMacro.size(),
                                   close - at - kOrderFilterMacro.size());
    return {{s.mid(at, close - at + 1), QStringLiteral("Order by ") + (sortOrder.isEmpty() ? fallback : sortOrder)}};
}

void appendEntries(QList<TotalEntry> &entries, QString list, int average)
{
    while (!list.isEmpty()) {
        QString entry = PopToken(list, QStringLiteral(";"));
        const qsizetype dash = entry.indexOf(u'-');
        if (dash <= 0)
            continue;
        TotalEntry total;
        total.Average = average;
        total.Key = PopToken(entry, QStringLiteral("-"));
        total.Column = entry;
        entries.append(total);
    }
}

} // namespace

bool QueryPagesItself(const QString &sql)
{
    return sql.indexOf(kPageSizeMacro) > 0 || sql.indexOf(kPageIndexMacro) > 0;
}

QString BuildKeyConditionFilter(const CSendData &request)
{
    QStringList conditions;
    QList<XmlItem> items;
    if (!request.KeyConditions.isEmpty() && ReadXmlItems(request.KeyConditions, &items))
        for (const XmlItem &item : std::as_const(items))
            conditions.append(keyCondition(item.attribute(QStringLiteral("KEY")),
                                           item.intAttribute(QStringLiteral("TYPE")), item.text));
    QString result = conditions.join(QStringLiteral(" and "));
    if (!request.Filter.isEmpty())
        result = result.isEmpty() ? request.Filter : result + QStringLiteral(" and ") + request.Filter;
    return result;
}

PreparedQuery PrepareQueryStatement(CSendData &request, const SessionContext &session,
                                    ParamLiteral literal, const RunStop *stop)
{
    PreparedQuery query;
    if (request.Sql.isEmpty()) {
        query.Empty = true;
        return query;
    }
    // One pass over the designer's text fills the values that travel beside it (Contents), the
    // built-ins, the paging macros and the filter and order placeholders: a value is never read
    // as any of them, and a placeholder inside a literal is never filled.
    ReferenceSources sources;
    // A query's Contents holds the values of its statement; a record save's holds the record,
    // which never fills the statement of the grid it refreshes: its statement's values come in
    // Text17.
    const bool valuesBeside = request.Command == REQ_QUERY || request.Command == REQ_QUERY_BY_KEYS;
    const QString &values = valuesBeside ? request.Contents : request.Text17;
    if (!values.isEmpty())
        sources.question = ContentsValues(values).lookup();
    sources.builtIns = SessionBuiltIns(session);
    sources.stop = stop;
    const QString s = request.Sql;
    const QString c = BuildKeyConditionFilter(request);
    // A statement with a value in code runs with its values bound, split into its statements.
    auto fill = [&](const QString &text, const ReferenceSources &with, BoundScript *script) {
        QString refusal;
        BoundText filled = BindReferences(text, with, literal, nullptr, &refusal);
        if (refusal.isEmpty() && !filled.values.isEmpty()) {
            *script = BindScript(text, with, EngineOfLiteral(literal), nullptr, &refusal);
            filled.text = ScriptText(*script);
        }
        if (!refusal.isEmpty() && query.Refusal.isEmpty())
            query.Refusal = refusal;
        return filled.text;
    };
    if (QueryPagesItself(s)) {
        query.SelfPaged = true;
        ReferenceSources count = sources;
        count.codeMacros = FilterMacros(request.CountSql, c, literal);
        ReferenceSources page = sources;
        // Page numbers are the program's own: code, so that the query stays one the key lists of
        // deep pages can read.
        page.codeMacros = QList<QPair<QString, QString>>{{kPageIndexMacro, QString::number(request.PageIndex)},
                                                         {kPageSizeMacro, QString::number(request.PageSize)}}
            + orderFilterMacro(s, request.SortOrder) + FilterMacros(s, c, literal);
        query.Statement = fill(s, page, &query.Script);
        request.CountSql = fill(request.CountSql, count, &query.Count);
        return query;
    }
    if (c.isEmpty()) {
        sources.codeMacros = FilterMacros(s, QString(), literal);
    } else {
        sources.codeMacros = FilterMacros(s, c, literal, true);
        if (sources.codeMacros.isEmpty())
            query.PendingFilter = c;
    }
    query.Statement = fill(s, sources, &query.Script);
    return query;
}

bool OpenPreparedCount(CADORecordset &recordset, const PreparedQuery &query, const CSendData &request)
{
    return query.Count.isEmpty() ? recordset.OpenQuery(request.CountSql) : recordset.OpenDesigned(query.Count);
}

bool OpenPreparedQuery(CADORecordset &recordset, const PreparedQuery &query,
                       const CSendData &request)
{
    if (query.Empty)
        return true;
    if (!query.Refusal.isEmpty()) {
        recordset.SetLastError(query.Refusal);
        return false;
    }
    if (!(query.Script.isEmpty() ? recordset.OpenQuery(query.Statement) : recordset.OpenDesigned(query.Script)))
        return false;
    if (query.SelfPaged)
        return true;
    bool result = true;
    if (!query.PendingFilter.isEmpty())
        result = recordset.SetFilter(query.PendingFilter);
    if (recordset.IsOpen() && recordset.GetRecordCount() > 0 && !request.SortOrder.isEmpty())
        recordset.SetSort(request.SortOrder);
    return result;
}

bool ExpandQueryMacros(CLocalDataService &service, CADORecordset &recordset, CSendData &request,
                       const SessionContext &session)
{
    const PreparedQuery query =
        PrepareQueryStatement(request, session, StatementLiteral(service.Connection()), &service.Stop());
    return OpenPreparedQuery(recordset, query, request);
}

QList<TotalEntry> ParseTotalEntries(const CSendData &request)
{
    QList<TotalEntry> entries;
    appendEntries(entries, request.Totals, 0);
    appendEntries(entries, request.Text12, 1);
    return entries;
}

QString TotalsDocument(const QList<TotalEntry> &entries, const QStringList &values)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("DATA"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), entries.at(i).Key);
        writer.writeCharacters(values.value(i));
        writer.writeEndElement();
    }
    return EndXmlDocument(writer, text);
}

QString BuildTotalsXml(const CSendData &request, CADORecordset &recordset)
{
    if (!recordset.IsOpen())
        return {};
    if (request.Totals.isEmpty() && request.Text12.isEmpty())
        return {};
    const QList<TotalEntry> entries = ParseTotalEntries(request);
    QStringList values;
    for (const TotalEntry &entry : entries)
        values.append(entry.Average ? recordset.AverageColumn(entry.Column, 6)
                                    : recordset.SumColumn(entry.Column, 6));
    return TotalsDocument(entries, values);
}
