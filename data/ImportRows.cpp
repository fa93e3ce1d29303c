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

// Stores every row inside a savepoint of the import's transaction. Where the engine has a bulk
// load (PostgreSQL's COPY), the rows stream into it, one stream per run of rows that give values
// to the same columns (an empty number leaves its column to the default, which a stream cannot
// say); otherwise, and for a row that gives no column, through one insert prepared per set of
// columns. A column only the engine numbers or computes is never streamed: the bulk load would
// take its value where the insert refuses it. Each cell is read once, from its own bytes. False
// when a row cannot be stored so; the savepoint is then rolled back and nothing of this attempt
// stays.
bool storeAtOnce(CDbConnection &db, CADORecordset &table, const ImportTable &rows, StatusPacer &pacer)
{
    const int count = rows.columnCount();
    QList<int> fields;
    QList<int> types;
    bool streamable = true;
    for (const QString &column : rows.columns()) {
        const int field = table.GetFieldIndex(column);
        DbFieldInfo info{};
        if (field < 0 || !table.GetFieldInfo(field, &info))
            return false;
        fields.append(field);
        types.append(table.GetFieldTypeAt(field));
        streamable = streamable && adodb::TakesGivenValue(int(info.m_lAttributes));
    }
    const auto connection = db.GetConnection();
    if (!connection || !connection->driver() || db.BeginTrans() == 0)
        return false;
    // The statements go after the savepoint has ended: outside a failed transaction.
    std::map<QByteArray, std::unique_ptr<adodb::DbStatement>> statements;
    // The stream under way and the columns its rows give; it ends before the savepoint does.
    std::unique_ptr<adodb::DbRowStream> stream;
    QByteArray streamed;
    bool stored = true;
    try {
        std::vector<ImportCellValue> values(static_cast<std::size_t>(count));
        QByteArray columnsGiven(count, '0');
        auto givenFields = [&] {
            QList<int> given;
            for (int c = 0; c < count; ++c)
                if (columnsGiven.at(c) == '1')
                    given.append(fields.at(c));
            return given;
        };
        for (int r = 0; r < rows.rowCount() && stored; ++r) {
            for (int c = 0; c < count; ++c) {
                ImportCellValue &value = values[std::size_t(c)];
                const bool held = rows.held(r, c);
                if (held)
                    value.read(rows.cell(r, c), types.at(c));
                if (held && value.kind == ImportCellValue::Refuse)
                    stored = false;
                columnsGiven[c] = held && value.kind != ImportCellValue::LeaveDefault
                        && value.kind != ImportCellValue::Refuse
                    ? '1'
                    : '0';
            }
            if (!stored)
                break;
            if (stream && streamed != columnsGiven) {
                stream->finish();
                stream.reset();
            }
            if (!stream && streamable && columnsGiven.contains('1')) {
                stream = table.StreamRows(givenFields());
                streamed = columnsGiven;
                // The engine or the table takes no stream: every row goes by insert.
                streamable = stream != nullptr;
            }
            adodb::DbStatement *target = stream.get();
            if (!target) {
                std::unique_ptr<adodb::DbStatement> &statement = statements[columnsGiven];
                if (!statement) {
                    const QString sql = table.InsertStatement(givenFields());
                    if (sql.isEmpty()) {
                        stored = false;
                        break;
                    }
                    statement = connection->driver()->prepare(sql);
                }
                target = statement.get();
            }
            int placeholder = 0;
            for (int c = 0; c < count; ++c)
                if (columnsGiven.at(c) == '1')
                    values[std::size_t(c)].bindTo(*target, placeholder++);
            target->step();
            // The clock is looked at every 64 rows: a row takes a few microseconds.
            if (r % 64 == 0 && pacer.Due())
                reportStored(r);
        }
        if (stream && stored)
            stream->finish();
    } catch (const adodb::DbError &) {
        stored = false;
    }
    // A stream not finished is abandoned before the savepoint is rolled back.
    stream.reset();
    if (stored)
        return db.CommitTrans();
    db.RollbackTrans();
    return false;
}

// Stores the rows one record at a time, each tried so that the reply names every refused one
// with its sheet row and the engine's or the conversion's reason.
QList<QPair<int, QString>> storeRowByRow(CADORecordset &table, const ImportTable &rows, StatusPacer &pacer,
                                         bool *failed)
{
    QList<QPair<int, QString>> refused;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!table.AddNew()) {
            SendStartupText(QStringLiteral("AddNew失败"));
            *failed = true;
            break;
        }
        bool stored = true;
        for (int c = 0; c < rows.columnCount() && stored; ++c)
            if (rows.held(r, c))
                stored = table.SetFieldText(QString::fromUtf8(rows.cell(r, c)).trimmed(), rows.columns().at(c));
        if (!stored || !table.Update()) {
            refused.append({rows.sheetRow(r), table.GetLastError()});
            table.CancelUpdate();
            SendStartupText(QStringLiteral("导入第%1行失败").arg(r));
        } else if (pacer.Due()) {
            reportStored(r);
        }
    }
    return refused;
}

// The refused rows a reply names one by one; the others are counted, so that the box showing the
// reply stays short however many rows were refused.
constexpr qsizetype kRefusedRowsNamed = 20;

// The characters of an engine's reason a refused row shows: PostgreSQL repeats a refused
// value in its message, and a row of megabytes would make the reply pass its limit.
constexpr qsizetype kReasonShown = 400;

QString shortReason(const QString &reason)
{
    return reason.size() <= kReasonShown ? reason : reason.left(kReasonShown) + QStringLiteral("……");
}

// The reply's message of refused rows: how many, then the first ones each with its row of the
// sheet and the engine's or the conversion's reason, then how many more there are.
QString refusedRowsText(const QList<QPair<int, QString>> &refused)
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
    if (rows->columns().isEmpty())
        return;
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
    StatusPacer pacer;
    bool failed = rows->rowCount() == 0;
    QList<QPair<int, QString>> refused;
    // The rows go in at once; only when one of them cannot is every row tried on its own, so
    // that the reply names each refused one. A refusal stores nothing.
    if (!failed && !storeAtOnce(service.Connection(), table, *rows, pacer))
        refused = storeRowByRow(table, *rows, pacer, &failed);
    failed = failed || !refused.isEmpty();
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
    else if (failed)
        reply.Message = table.GetLastError();
    SendStartupText(QStringLiteral("导入失败，数据回滚"));
}
