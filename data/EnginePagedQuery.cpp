#include "data/EnginePagedQuery.h"

#include "data/AdoFilterSql.h"
#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/COleCurrency.h"
#include "data/CSendData.h"
#include "data/PageWindow.h"
#include "data/ReplyDocuments.h"
#include "data/ReplyValueForm.h"
#include "data/TakeNextStatement.h"
#include "platform/TextConvert.h"
#include "platform/db/AdoFilter.h"
#include "platform/db/SqlNormaliser.h"
#include "foundation/NumberText.h"

#include <QMutexLocker>
#include <QSet>
#include <QRegularExpression>

#include <cmath>
#include <functional>

using namespace adodb;

namespace {

const QString kAlias = QStringLiteral(" lumo_rows");

// The query as one statement that can stand inside "(...)": a single SELECT, no statement
// separator, no trailing ";". Empty when it is not one.
QString innerStatement(const QString &statement)
{
    // Read alike on both engines, or not answered here.
    const QList<bool> whole = PortableSqlCodeMask(statement);
    if (whole.size() != statement.size())
        return {};
    QString rest = statement;
    QString one = TakeNextStatement(rest, Engine::Sqlite);
    if (!rest.trimmed().isEmpty())
        return {};
    one = one.trimmed();
    while (one.endsWith(u';'))
        one.chop(1);
    one = one.trimmed();
    if (!one.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || one.size() < 7
        || !one.at(6).isSpace())
        return {};
    const QList<bool> code = PortableSqlCodeMask(one);
    for (qsizetype i = 0; i < one.size(); ++i)
        if (code.value(i) && one.at(i) == u';')
            return {};
    return one;
}

QString fromInner(const QString &inner)
{
    return QStringLiteral(" from (") + inner + u')' + kAlias;
}

bool isSmallInteger(int type)
{
    return type == adSmallInt || type == adTinyInt || type == adUnsignedTinyInt
        || type == adUnsignedSmallInt;
}

bool isLongInteger(int type)
{
    return type == adInteger || type == adUnsignedInt || type == adBigInt || type == adUnsignedBigInt;
}

bool isFloat(int type)
{
    return type == adSingle || type == adDouble || type == adNumeric;
}

// ORDER BY for the request's sort text ("field [ASC|DESC], ..."), with the record set's order
// rules: NULL before every value. Columns are named by position, which needs no quoting rules of
// the engine. Empty when a field is not a column, as the record set then leaves its records
// unsorted.
QString orderByClause(const QString &sortText, const QList<ColumnDesc> &columns, Engine engine)
{
    QStringList items;
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString &part : sortText.split(u',', Qt::SkipEmptyParts)) {
        QString item = part.trimmed();
        bool descending = false;
        const auto m = direction.match(item);
        if (m.hasMatch()) {
            descending = m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            item = item.left(m.capturedStart()).trimmed();
        }
        if (item.startsWith(u'[') && item.endsWith(u']'))
            item = item.mid(1, item.size() - 2);
        const int column = FindColumn(columns, item);
        if (column < 0 || columns.at(column).name.isEmpty())
            return {};
        // Lower-case words only: the PostgreSQL driver takes the spelling of column names from
        // the words of the statement.
        QString order = QString::number(column + 1)
            + (descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
        if (engine == Engine::Postgres)
            order += descending ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
        items.append(order);
    }
    return items.isEmpty() ? QString()
                           : QStringLiteral(" order by ") + items.join(QStringLiteral(", "));
}

// Column names the engine made up for a subquery (SQLite renames duplicates "name:1"): the page
// would not carry the query's own names.
bool hasRenamedColumns(const QList<ColumnDesc> &columns)
{
    static const QRegularExpression renamed(QStringLiteral(":[0-9]+$"));
    for (const ColumnDesc &column : columns)
        if (renamed.match(column.name).hasMatch())
            return true;
    return false;
}

// How the paged statements reach the query's rows: the FROM text (with the filter's WHERE),
// the select list of the page and a reference to each column.
struct RowSource {
    QString from;
    QString selectList = QStringLiteral("*");
    std::function<QString(int)> columnRef;
};

// SQLite: the subquery's columns by their quoted names. PostgreSQL: by a positional alias list,
// since the names its driver reports may carry the statement's spelling rather than the
// catalogue's; the page then gives every column its reported name back.
RowSource rowSource(const QString &inner, const QList<ColumnDesc> &columns, Engine engine)
{
    RowSource source;
    source.from = fromInner(inner);
    if (engine != Engine::Postgres) {
        source.columnRef = [columns](int i) { return DbDriver::quoteIdentifier(columns.at(i).name); };
        return source;
    }
    QStringList aliases, list;
    for (int i = 0; i < columns.size(); ++i) {
        aliases.append(QStringLiteral("lumo_c%1").arg(i + 1));
        list.append(QStringLiteral("lumo_c%1 as %2").arg(i + 1).arg(DbDriver::quoteIdentifier(columns.at(i).name)));
    }
    source.from += u'(' + aliases.join(u',') + u')';
    source.selectList = list.join(u',');
    source.columnRef = [](int i) { return QStringLiteral("lumo_c%1").arg(i + 1); };
    return source;
}

QString pageStatement(const RowSource &source, const QList<ColumnDesc> &columns,
                      const CSendData &request, Engine engine, int total)
{
    const QString order = !request.SortOrder.isEmpty() && total > 0
        ? orderByClause(request.SortOrder, columns, engine)
        : QString();
    const qint64 offset = PageOffsetOf(request.PageIndex, request.PageSize);
    return QStringLiteral("select ") + source.selectList + source.from + order
        + QStringLiteral(" limit %1 offset %2").arg(request.PageSize).arg(offset);
}

// The query's columns, from a probe that fetches no row.
QList<ColumnDesc> probeColumns(AdoConnection &connection, const QString &inner)
{
    return connection.execute(QStringLiteral("select *") + fromInner(inner) + QStringLiteral(" limit 0"))
        .columns;
}

// The row source with the pending record-set filter as its WHERE; false when the filter cannot
// be said in SQL with the same meaning.
bool buildSource(AdoConnection &connection, const QString &inner, const PreparedQuery &query,
                 RowSource &source, QList<ColumnDesc> &columns)
{
    columns = probeColumns(connection, inner);
    if (hasRenamedColumns(columns))
        return false;
    source = rowSource(inner, columns, connection.engine());
    if (query.PendingFilter.isEmpty())
        return true;
    const QString condition = AdoFilterToSql(query.PendingFilter, columns, source.columnRef,
                                             connection.engine());
    if (condition.isEmpty())
        return false;
    source.from += QStringLiteral(" where ") + condition;
    return true;
}

struct ColumnTotal {
    int type = 0;
    bool exists = false;
    bool known = false;
    QString sum;
    QString exactSum; // a real sum's shortest exact text, for the average
    qint64 present = 0; // the values that are not NULL
};

// Sums of the totals columns over the whole query, formatted as the record set's SumColumn does.
bool computeTotals(AdoConnection &connection, const RowSource &source, CADORecordset &page,
                   const QList<TotalEntry> &entries, QHash<QString, ColumnTotal> &totals)
{
    QStringList expressions;
    // Per column read: its key, and whether the count of its values follows its sum.
    QList<QPair<QString, bool>> order;
    QSet<QString> averaged;
    for (const TotalEntry &entry : entries)
        if (entry.Average)
            averaged.insert(entry.Column.toLower());
    for (const TotalEntry &entry : entries) {
        const QString key = entry.Column.toLower();
        if (totals.contains(key))
            continue;
        ColumnTotal total;
        total.exists = page.FieldExists(entry.Column);
        if (total.exists) {
            total.type = page.GetFieldType(entry.Column);
            total.known = isSmallInteger(total.type) || isLongInteger(total.type)
                || isFloat(total.type) || total.type == adCurrency;
        }
        totals.insert(key, total);
        if (!total.known)
            continue;
        QString name;
        for (int i = 0; i < page.GetFieldCount(); ++i)
            if (page.GetFieldName(i).compare(entry.Column, Qt::CaseInsensitive) == 0) {
                name = source.columnRef(i);
                break;
            }
        const bool postgres = connection.engine() == Engine::Postgres;
        if (total.type == adCurrency)
            // The sum in ten-thousandths; as text on PostgreSQL, where it is exact.
            expressions.append(postgres ? QStringLiteral("sum(%1::numeric*10000)::text").arg(name)
                                        : QStringLiteral("sum(round(%1*10000))").arg(name));
        else if (isFloat(total.type) && postgres)
            expressions.append(QStringLiteral("sum(%1::float8)").arg(name));
        else
            expressions.append(QStringLiteral("sum(%1)").arg(name));
        // An average is over the values present: counted only for one (a second aggregate costs
        // a scan of a large query about as much as the sum).
        const bool counted = averaged.contains(key);
        if (counted)
            expressions.append(QStringLiteral("count(%1)").arg(name));
        order.append({key, counted});
    }
    if (expressions.isEmpty())
        return true;
    const QueryResult result = connection.execute(QStringLiteral("select ")
                                                  + expressions.join(QStringLiteral(",")) + source.from);
    if (result.rows.isEmpty())
        return false;
    const Row &row = result.rows.first();
    qsizetype at = 0;
    for (const auto &[key, counted] : std::as_const(order)) {
        ColumnTotal &total = totals[key];
        const QVariant value = row.value(at++);
        if (counted)
            total.present = row.value(at++).toLongLong();
        const bool null = IsDbEmptyOrNull(value);
        // Fractions in an integer column (SQLite keeps them there): the total is a real one.
        if ((isLongInteger(total.type) || isSmallInteger(total.type))
            && value.typeId() == QMetaType::Double)
            total.type = adDouble;
        if (isSmallInteger(total.type)) {
            // The record set adds small integers in 32 bits.
            total.sum = IntToStr(null ? 0 : qint32(quint32(quint64(value.toLongLong()))));
        } else if (isLongInteger(total.type)) {
            total.sum = QString::number(null ? 0 : value.toLongLong());
        } else if (isFloat(total.type)) {
            total.sum = FormatDecimal(null ? 0.0 : value.toDouble(), kDecimals);
            total.exactSum = ShortestDecimal(null ? 0.0 : value.toDouble());
        } else {
            COleCurrency sum;
            bool whole = false;
            const qint64 units = value.toString().section(u'.', 0, 0).toLongLong(&whole);
            sum.m_cur = null ? 0 : whole ? units : qint64(std::llround(value.toDouble()));
            total.sum = sum.FormatFixed(kDecimals);
        }
    }
    return true;
}

// The mean of the values present, as the record set's AverageColumn gives it.
QString averageOf(const ColumnTotal &total)
{
    if (!total.exists || !total.known || total.present == 0 || total.sum.isEmpty())
        return {};
    return DecimalQuotientText(total.exactSum.isEmpty() ? total.sum : total.exactSum, total.present, kDecimals);
}

} // namespace

QString EnginePageStatement(CLocalDataService &service, const PreparedQuery &query,
                            const CSendData &request)
{
    const auto connection = service.Connection().GetConnection();
    const QString inner = innerStatement(query.Statement);
    if (inner.isEmpty() || !query.Script.isEmpty() || !connection || !connection->isOpen())
        return {};
    try {
        RowSource source;
        QList<ColumnDesc> columns;
        if (!buildSource(*connection, inner, query, source, columns))
            return {};
        return pageStatement(source, columns, request, connection->engine(), 1);
    } catch (const DbError &) {
        return {};
    }
}

namespace {

// What the engine path found: the record count, the totals document and, in page, the rows of
// the request's page (or one row that gives the column types).
struct EngineResult {
    int total = 0;
    QString totalsXml;
};

EnginePaging runEngineQuery(CLocalDataService &service, const PreparedQuery &query,
                            const CSendData &request, bool pageRows, CADORecordset &page,
                            EngineResult &result)
{
    // A statement with bound values runs as written, as a whole record set.
    if (query.Empty || query.SelfPaged || !query.Script.isEmpty() || (pageRows && request.PageSize <= 0))
        return EnginePaging::NotApplicable;
    const QString inner = innerStatement(query.Statement);
    const auto connection = service.Connection().GetConnection();
    if (inner.isEmpty() || !connection || !connection->isOpen())
        return EnginePaging::NotApplicable;

    // A statement this path cannot run is left to the whole-record-set path, which reports the
    // query's own error; nothing of this attempt stays in the error text.
    const QString lastError = service.Connection().GetLastError();
    const QList<TotalEntry> entries = ParseTotalEntries(request);
    QHash<QString, ColumnTotal> totals;
    {
        QMutexLocker lock(&service.Mutex());
        try {
            RowSource source;
            QList<ColumnDesc> columns;
            if (!buildSource(*connection, inner, query, source, columns))
                return EnginePaging::NotApplicable;
            const QueryResult count = connection->execute(QStringLiteral("select count(*)") + source.from);
            if (count.rows.isEmpty())
                return EnginePaging::NotApplicable;
            result.total = int(count.rows.first().value(0).toLongLong());
            // Without the page, one row tells the column types the totals are formatted by.
            const QString statement = pageRows
                ? pageStatement(source, columns, request, connection->engine(), result.total)
                : QStringLiteral("select ") + source.selectList + source.from + QStringLiteral(" limit 1");
            if (!page.OpenQuery(statement)) {
                service.Connection().SetLastError(lastError);
                return EnginePaging::NotApplicable;
            }
            if (!entries.isEmpty() && !computeTotals(*connection, source, page, entries, totals))
                return EnginePaging::NotApplicable;
        } catch (const DbError &) {
            service.Connection().SetLastError(lastError);
            return EnginePaging::NotApplicable;
        }
    }
    if (!entries.isEmpty()) {
        QStringList values;
        for (const TotalEntry &entry : entries) {
            const ColumnTotal &t = totals[entry.Column.toLower()];
            values.append(entry.Average ? averageOf(t)
                                        : (t.exists && t.known ? t.sum : QString()));
        }
        result.totalsXml = TotalsDocument(entries, values);
    }
    return EnginePaging::Done;
}

} // namespace

EnginePaging RunEnginePagedQuery(CLocalDataService &service, const PreparedQuery &query,
                                 CSendData &request, CGetData &reply)
{
    CADORecordset page(&service.Connection());
    EngineResult result;
    if (runEngineQuery(service, query, request, true, page, result) != EnginePaging::Done)
        return EnginePaging::NotApplicable;
    if (request.PageIndex < 1)
        request.PageIndex = 1;
    PutRemainingRows(request, page, reply);
    reply.RecordCount = result.total;
    reply.TotalsXml = result.totalsXml;
    reply.PageCount = PageCountOf(result.total, request.PageSize);
    reply.PageIndex = request.PageIndex;
    reply.Status = 1;
    return EnginePaging::Done;
}

EnginePaging CountEngineQuery(CLocalDataService &service, const PreparedQuery &query,
                              const CSendData &request, int *recordCount, QString *totalsXml)
{
    CADORecordset probe(&service.Connection());
    EngineResult result;
    if (runEngineQuery(service, query, request, false, probe, result) != EnginePaging::Done)
        return EnginePaging::NotApplicable;
    *recordCount = result.total;
    *totalsXml = result.totalsXml;
    return EnginePaging::Done;
}
