#include "data/ImportRows.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ImportCellValue.h"
#include "data/ImportTable.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestNames.h"
#include "data/SaveTransaction.h"
#include "data/StatementUnit.h"
#include "foundation/StartupText.h"
#include "foundation/StatusPacer.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/DbStatement.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>

namespace {

void reportStored(int counter)
{
    SendStartupText(QStringLiteral("成功导入第%1行").arg(counter));
}

// A refused row: its row of the sheet and the engine's or the conversion's reason.
using RefusedRows = QList<QPair<int, QString>>;

// How an import's rows ended: all stored, some refused (the rows named, nothing stored), or the
// work ended otherwise (a cancel, a lost connection, a transaction the engine ended itself).
enum class Stored { All, Refused, Failed };

// The rows an import tries after a refusal go in streams of at most this many: a refusal the
// engine reports only at the stream's end costs at most these rows again. Right after a refusal a
// stream holds one row, and each stream stored whole doubles the next one's length up to this:
// a sheet whose rows are all refused then sends each row once, not a whole run per row.
constexpr int kSearchRun = 2000;

// The most rows one savepoint of an import holds: a refusal rolls back the rows of its savepoint
// (PostgreSQL), which are then stored again, so that a row refused late in a large sheet costs
// at most these rows again, not every row before it. A savepoint more per this many rows costs
// next to nothing.
constexpr int kSavepointRows = 20000;

// Whether the engine refused the row itself (its values, a constraint or trigger of the table),
// so that the import goes on to name the other refused rows inside the same transaction;
// anything else ends the import: a cancel (the client left, the server stops), a lost
// connection, or a transaction the engine has ended itself (SQLite rolls back an interrupted
// insert's transaction), after which no row may be tried again.
bool rowRefusal(const adodb::DbError &error, adodb::AdoConnection &connection)
{
    const adodb::TransactionState state = connection.transactionState();
    if (state != adodb::TransactionState::Open && state != adodb::TransactionState::Failed)
        return false;
    if (connection.engine() != adodb::Engine::Postgres)
        return true;
    // Data exceptions, integrity constraints, a trigger's raised error, a view's check option.
    const QString &code = error.state();
    for (const char *refusal : {"22", "23", "P0", "44"})
        if (code.startsWith(QLatin1String(refusal)))
            return true;
    return false;
}

// The columns of the import whose value the engine supplies when an insert leaves them out (a
// default, an identity, a generated column, a domain's default), as PostgreSQL's catalogue says.
// Other engines are not asked: every column counts as having one.
QList<bool> columnsWithDefault(adodb::AdoConnection &connection, CADORecordset &table, const QString &quotedTable,
                               const QList<int> &fields)
{
    QList<bool> defaults(fields.size(), true);
    if (connection.engine() != adodb::Engine::Postgres || !connection.driver())
        return defaults;
    const adodb::QueryResult result = connection.driver()->exec(
        QStringLiteral("select a.attname from pg_attribute a join pg_type t on t.oid = a.atttypid "
                       "where a.attrelid = to_regclass($1) and a.attnum > 0 and not a.attisdropped "
                       "and (a.atthasdef or a.attidentity <> '' or a.attgenerated <> '' or t.typdefault is not null "
                       "or t.typdefaultbin is not null)"),
        {quotedTable});
    QStringList named;
    for (const adodb::Row &row : result.rows)
        named.append(row.value(0).toString());
    for (int c = 0; c < fields.size(); ++c)
        defaults[c] = named.contains(table.GetFieldName(fields.at(c)));
    return defaults;
}

// The conversion's reason for a cell the column cannot take, as the record save gives it.
QString conversionReason(CADORecordset &table, const ImportTable &rows, int r)
{
    QString reason;
    if (table.AddNew()) {
        for (int c = 0; c < rows.columnCount() && reason.isEmpty(); ++c)
            if (rows.held(r, c)
                && !table.SetFieldText(QString::fromUtf8(rows.cell(r, c)).trimmed(), rows.columns().at(c)))
                reason = table.GetLastError();
        table.CancelUpdate();
    }
    return reason;
}

// Stores the rows of an import in its transaction. Where the engine has a bulk load
// (PostgreSQL's COPY), the rows stream into it, one stream per run of rows that give values to
// the same columns (an empty cell of a column the engine gives a default leaves it out, which a
// stream cannot say; one without a default goes as NULL); otherwise, and for a row that gives no
// column, through one insert prepared per set of columns. A column only the engine numbers or
// computes is never streamed: the bulk load would take its value where the insert refuses it.
// Each cell is read once per try, from its own bytes.
// A refused row is named from the engine's own report (the line of the COPY, the insert that
// failed) or by the conversion, and the rows go on only to name the other refused rows, each
// against every row before it: SQLite undoes only the refused insert; on PostgreSQL the refusal
// ends the savepoint of the rows tried with it (at most kSavepointRows), so those before it in
// that savepoint are stored again and the search goes on after it. A row is so sent at most
// twice, and those a stream held past a refusal once more. Whatever else ends the work ends the
// import, and nothing is tried once the import's transaction has ended.
// The characters of an engine's reason a refused row shows: PostgreSQL repeats a refused
// value in its message, and a row of megabytes would make the reply pass its limit.
constexpr qsizetype kReasonShown = 400;

QString shortReason(const QString &reason)
{
    return reason.size() <= kReasonShown ? reason : reason.left(kReasonShown) + QStringLiteral("……");
}

class RowStore {
public:
    RowStore(CDbConnection &db, CADORecordset &table, const ImportTable &rows, StatusPacer &pacer)
        : m_db(db), m_table(table), m_rows(rows), m_pacer(pacer), m_count(rows.columnCount()),
          m_values(std::size_t(m_count)), m_given(m_count, '0')
    {
    }

    Stored store(const QString &quotedTable, RefusedRows *refusedRows, QString *failure)
    {
        m_connection = m_db.GetConnection();
        if (!m_connection || !m_connection->driver())
            return Stored::Failed;
        bool streamable = true;
        for (const QString &column : m_rows.columns()) {
            const int field = m_table.GetFieldIndex(column);
            DbFieldInfo info{};
            if (field < 0 || !m_table.GetFieldInfo(field, &info)) {
                // The reason names the column the table lacks.
                if (!CatalogColumn(m_table, column, quotedTable, failure).isEmpty() || failure->isEmpty())
                    *failure = m_table.GetLastError();
                return Stored::Failed;
            }
            m_fields.append(field);
            m_types.append(m_table.GetFieldTypeAt(field));
            streamable = streamable && adodb::TakesGivenValue(int(info.m_lAttributes));
        }
        m_streamable = streamable;
        try {
            m_hasDefault = columnsWithDefault(*m_connection, m_table, quotedTable, m_fields);
        } catch (const adodb::DbError &error) {
            *failure = error.description();
            return Stored::Failed;
        }
        const bool stored = storeSpan(0, m_rows.rowCount());
        // The statements go once no savepoint of the import has failed.
        m_statements.clear();
        if (!stored) {
            *failure = m_failure;
            return Stored::Failed;
        }
        for (const auto &[r, reason] : m_refused)
            refusedRows->append({m_rows.sheetRow(r), reason});
        return m_refused.empty() ? Stored::All : Stored::Refused;
    }

private:
    // Notes row r as refused, its reason shortened as it is kept (every row of a large import may
    // be refused), and tells it in the status bar.
    void refuse(int r, const QString &reason)
    {
        m_searchRun = 1;
        if (m_refused.emplace(r, shortReason(reason)).second)
            SendStartupText(QStringLiteral("导入第%1行失败").arg(r));
    }

    // Stores the rows [begin, end) but the refused ones, at most kSavepointRows in a savepoint;
    // false when the import must end.
    bool storeSpan(int begin, int end)
    {
        while (begin < end) {
            const int to = end - begin > kSavepointRows ? begin + kSavepointRows : end;
            int refusedAt = -1;
            if (!attempt(begin, to, &refusedAt))
                return false;
            if (refusedAt < 0) {
                begin = to;
                continue;
            }
            // The rows before it went with the savepoint: they are stored again first.
            if (!storeSpan(begin, refusedAt))
                return false;
            begin = refusedAt + 1;
        }
        return true;
    }

    // The rows [begin, end) in a savepoint, kept when none of them ends it; *refusedAt = the row
    // whose refusal rolled the savepoint back, -1 when none did. False when the import must end.
    bool attempt(int begin, int end, int *refusedAt)
    {
        if (m_db.BeginTrans() == 0)
            return fail(m_db.GetLastError());
        // The stream under way, the columns its rows give and the rows it holds.
        std::unique_ptr<adodb::DbRowStream> stream;
        QByteArray streamed;
        std::vector<int> inStream;
        // The row the insert under way stores (-1 between rows).
        int inserting = -1;
        // The row the engine refused, as its error names it (the stream's line, or the insert
        // that failed); -1 when it names none or the error is no refusal of a row, after which
        // the savepoint is rolled back and the import ends.
        auto refusal = [&](const adodb::DbError &error) {
            int named = inserting;
            if (stream) {
                const qint64 line = stream->refusedRow();
                named = line >= 0 && line < qint64(inStream.size()) ? inStream.at(std::size_t(line)) : -1;
            }
            inserting = -1;
            // A stream not finished is abandoned before the savepoint is rolled back.
            stream.reset();
            if (named < 0 || !rowRefusal(error, *m_connection)) {
                m_db.RollbackTrans();
                fail(error.description());
                return -1;
            }
            refuse(named, error.description());
            return named;
        };
        for (int r = begin; r < end; ++r) {
            try {
                if (!readRow(r)) {
                    refuse(r, conversionReason(m_table, m_rows, r));
                    continue;
                }
                // After a refusal, streams are short: a refusal reported at a stream's end is
                // followed by only its rows again.
                if (stream
                    && (streamed != m_given || (!m_refused.empty() && int(inStream.size()) >= m_searchRun))) {
                    stream->finish();
                    stream.reset();
                    inStream.clear();
                    m_searchRun = std::min(2 * m_searchRun, kSearchRun);
                }
                if (!stream && m_streamable && m_given.contains('1')) {
                    stream = m_table.StreamRows(givenFields());
                    streamed = m_given;
                    // The engine or the table takes no stream: every row goes by insert.
                    m_streamable = stream != nullptr;
                }
                adodb::DbStatement *target = stream ? stream.get() : insertFor(m_given);
                int placeholder = 0;
                for (int c = 0; c < m_count; ++c)
                    if (m_given.at(c) == '1')
                        m_values[std::size_t(c)].bindTo(*target, placeholder++);
                if (stream)
                    inStream.push_back(r);
                else
                    inserting = r;
                target->step();
                inserting = -1;
            } catch (const adodb::DbError &error) {
                const int named = refusal(error);
                if (named < 0)
                    return false;
                // SQLite undid the refused insert alone: the rows go on in the same savepoint.
                if (m_connection->engine() != adodb::Engine::Postgres && named == r)
                    continue;
                *refusedAt = named;
                break;
            }
            // The clock is looked at every 64 rows: a row takes a few microseconds.
            if (r % 64 == 0 && m_refused.empty() && m_pacer.Due())
                reportStored(r);
        }
        if (stream) {
            try {
                stream->finish();
            } catch (const adodb::DbError &error) {
                *refusedAt = refusal(error);
                if (*refusedAt < 0)
                    return false;
            }
            stream.reset();
        }
        const bool kept = *refusedAt < 0 ? m_db.CommitTrans() : m_db.RollbackTrans();
        if (!kept || m_connection->transactionState() != adodb::TransactionState::Open)
            return fail(m_db.GetLastError());
        return true;
    }

    // Reads the row's cells into the values and the columns it gives; false when the conversion
    // refuses a cell.
    bool readRow(int r)
    {
        bool convertible = true;
        for (int c = 0; c < m_count; ++c) {
            ImportCellValue &value = m_values[std::size_t(c)];
            const bool held = m_rows.held(r, c);
            if (held) {
                try {
                    value.read(m_rows.cell(r, c), m_types.at(c));
                } catch (const adodb::DbError &) {
                    value.kind = ImportCellValue::Refuse;
                }
            }
            const bool left = !held || value.kind == ImportCellValue::LeaveDefault;
            convertible = convertible && !(held && value.kind == ImportCellValue::Refuse);
            // A column the engine has no default for is NULL when left out.
            if (left && !m_hasDefault.at(c))
                value.kind = ImportCellValue::Null;
            m_given[c] = !left || !m_hasDefault.at(c) ? '1' : '0';
        }
        return convertible;
    }

    QList<int> givenFields() const
    {
        QList<int> given;
        for (int c = 0; c < m_count; ++c)
            if (m_given.at(c) == '1')
                given.append(m_fields.at(c));
        return given;
    }

    // The insert prepared for the columns given.
    adodb::DbStatement *insertFor(const QByteArray &given)
    {
        std::unique_ptr<adodb::DbStatement> &statement = m_statements[given];
        if (!statement) {
            const QString sql = m_table.InsertStatement(givenFields());
            if (sql.isEmpty())
                throw adodb::DbError(adodb::kE_FAIL, QString(), m_table.GetLastError());
            statement = m_connection->driver()->prepare(sql);
        }
        return statement.get();
    }

    bool fail(const QString &reason)
    {
        m_failure = reason;
        return false;
    }

    CDbConnection &m_db;
    CADORecordset &m_table;
    const ImportTable &m_rows;
    StatusPacer &m_pacer;
    const int m_count;
    std::shared_ptr<adodb::AdoConnection> m_connection;
    QList<int> m_fields;
    QList<int> m_types;
    QList<bool> m_hasDefault;
    bool m_streamable = true;
    std::vector<ImportCellValue> m_values;
    // The columns the row under way gives ('1').
    QByteArray m_given;
    std::map<QByteArray, std::unique_ptr<adodb::DbStatement>> m_statements;
    // The refused rows by their place among the rows, with the reason.
    std::map<int, QString> m_refused;
    int m_searchRun = 1; // the length of the next stream after a refusal (kSearchRun)
    QString m_failure;
};

// The refused rows a reply names one by one; the others are counted, so that the box showing the
// reply stays short however many rows were refused.
constexpr qsizetype kRefusedRowsNamed = 20;

// The reply's message of refused rows: how many, then the first ones each with its row of the
// sheet and the engine's or the conversion's reason, then how many more there are.
QString refusedRowsText(const RefusedRows &refused)
{
    QString text = QStringLiteral("共有%1行不能导入,没有导入任何数据").arg(refused.size());
    for (const auto &[row, reason] : refused.first(std::min(refused.size(), kRefusedRowsNamed)))
        text += QStringLiteral("\n第%1行: %2").arg(row).arg(shortReason(reason));
    if (refused.size() > kRefusedRowsNamed)
        text += QStringLiteral("\n……另有%1行不能导入，未逐行列出").arg(refused.size() - kRefusedRowsNamed);
    return text;
}

// On PostgreSQL an identity or serial column takes the sheet's numbers without its sequence
// knowing: the sequence is set past the largest key the table now holds when it would otherwise
// hand out one of them to the next add (SQLite numbers past the largest row number itself). The
// statement is the program's own and runs with the owner's rights (a session without the design
// right may use a sequence but not set it): it names the table and column only as the catalogue
// does (quotedTable is CatalogTable's), never as the request wrote them. A sequence is not part
// of the transaction: when the import is rolled back afterwards, the numbers it passed over stay
// unused.
bool advanceKeySequences(CDbConnection &db, CADORecordset &table, const QString &quotedTable,
                         const QStringList &columns)
{
    const auto connection = db.GetConnection();
    if (!connection || connection->engine() != adodb::Engine::Postgres)
        return true;
    for (const QString &column : columns) {
        const int field = table.GetFieldIndex(column);
        DbFieldInfo info{};
        if (field < 0 || !table.GetFieldInfo(field, &info)
            || !adodb::IsIdentityColumn(info.m_nType, int(info.m_lAttributes)))
            continue;
        const QString name = table.GetFieldName(field);
        const QString statement = QStringLiteral(
            "select setval(q.seq, q.top) from (select pg_get_serial_sequence($1, $2)::regclass as seq, "
            "(select max(%1) from %2) as top) q join pg_sequence s on s.seqrelid = q.seq "
            "where s.seqincrement > 0 and q.top >= coalesce(pg_sequence_last_value(q.seq) + s.seqincrement, s.seqstart)")
            .arg(adodb::DbDriver::quoteIdentifier(name), quotedTable);
        if (!db.ExecuteDesigned({BoundText{statement, {quotedTable, name}}}, true))
            return false;
    }
    return true;
}

} // namespace

void HandleImportRows(CLocalDataService &service, CSendData &request, CGetData &reply,
                      const SessionContext &)
{
    // Rows from a window opened read-only are refused as its buttons' writing statements are.
    if (IsFromReadOnlyWindow(request)) {
        reply.Status = 0;
        reply.Message = ReadOnlyRefusalText();
        return;
    }
    // The rows as the program's dialog made them, else as the import document gives them.
    std::shared_ptr<const ImportTable> rows = request.ImportRows;
    if (!rows) {
        auto read = std::make_shared<ImportTable>();
        if (!ReadImportDocument(request.Contents, read.get(), &reply.Message))
            return;
        rows = std::move(read);
    }
    if (rows->columns().isEmpty()) {
        reply.Message = QStringLiteral("导入的数据没有列,没有导入任何数据");
        return;
    }
    // All rows or none: a row that cannot be stored, and a refused commit, roll the whole import
    // back.
    SaveTransaction transaction(service.Connection());
    if (!transaction.Begin(reply))
        return;
    // The grid's table as the catalogue names it, opened inside the transaction.
    CADORecordset table(&service.Connection());
    QString tableName;
    if (!OpenCatalogTable(service.Connection(), table, request.TableName, &tableName, &reply.Message)) {
        transaction.Finish(reply);
        return;
    }
    // The rows go in at once; a refused row is named without the others being tried again
    // (RowStore). A refusal stores nothing.
    StatusPacer pacer;
    RefusedRows refused;
    QString failure;
    const Stored stored = rows->rowCount() == 0
        ? Stored::Failed
        : RowStore(service.Connection(), table, *rows, pacer).store(tableName, &refused, &failure);
    bool failed = stored != Stored::All;
    QString sequenceRefusal;
    if (!failed && !advanceKeySequences(service.Connection(), table, tableName, rows->columns())) {
        failed = true;
        sequenceRefusal = service.Connection().GetLastError();
    }
    reply.Status = failed ? 0 : 1;
    if (transaction.Finish(reply)) {
        reportStored(rows->rowCount());
        return;
    }
    // The refused rows, or the error of the refused commit; an import without rows carries none.
    if (!refused.isEmpty())
        reply.Message = refusedRowsText(refused);
    else if (!sequenceRefusal.isEmpty())
        reply.Message = sequenceRefusal;
    else if (!failure.isEmpty())
        reply.Message = failure;
    else if (failed && reply.Message.isEmpty())
        reply.Message = table.GetLastError();
    SendStartupText(QStringLiteral("导入失败，数据回滚"));
}
