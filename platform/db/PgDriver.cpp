#include "platform/db/PgDriver.h"

#include "platform/db/AdoTypes.h"
#include "platform/db/DeclaredType.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbValue.h"
#include "platform/db/PgResultWait.h"
#include "platform/db/SqlNormaliser.h"

#include <libpq-fe.h>

#include <QLocale>

#include <cstdio>

#include <memory>

#include <sys/socket.h>

namespace adodb {

namespace {

// Type OIDs of the built-in types the client cursor distinguishes.
enum PgType : unsigned {
    kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
    kOid = 26, kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kMoney = 790, kBpchar = 1042,
    kVarchar = 1043, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184,
    kNumeric = 1700,
};

DeclaredType typeFromOid(unsigned oid, int typmod)
{
    auto fixed = [](int t) { return DeclaredType{t, FixedSizeOf(t)}; };
    switch (oid) {
    case kBool: return fixed(adBoolean);
    case kInt2: return fixed(adSmallInt);
    case kInt4: case kOid: return fixed(adInteger);
    case kInt8: return fixed(adBigInt);
    case kFloat4: return fixed(adSingle);
    case kFloat8: return fixed(adDouble);
    case kMoney: return fixed(adCurrency);
    case kNumeric: return fixed(adNumeric);
    case kDate: return fixed(adDBDate);
    case kTime: return fixed(adDBTime);
    case kTimestamp: case kTimestamptz: return fixed(adDBTimeStamp);
    case kBytea: return {adLongVarBinary, 2147483647};
    case kText: return {adLongVarWChar, 1073741823};
    case kVarchar: case kBpchar: return {adVarWChar, typmod > 4 ? typmod - 4 : 255};
    case kName: return {adVarWChar, 63};
    default: return {adVarWChar, 255};
    }
}

// "\x0a1b..." (bytea in text form) to bytes.
QByteArray decodeBytea(const char *text, int length)
{
    if (length >= 2 && text[0] == '\\' && text[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
    size_t size = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
    QByteArray result(reinterpret_cast<const char *>(bytes), qsizetype(size));
    PQfreemem(bytes);
    return result;
}

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// The written spelling of every word of the statement, by its lower-case form: PostgreSQL folds
// unquoted names to lower case, and a name written in another case gets its written form back,
// as the original engines kept it.
QHash<QString, QString> writtenSpellings(const QString &sql)
{
    QHash<QString, QString> spelling;
    const QList<bool> code = SqlCodeMask(sql, Engine::Postgres);
    qsizetype i = 0;
    while (i < sql.size()) {
        if (code[i] && (sql.at(i).isLetter() || sql.at(i) == QLatin1Char('_'))
            && (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char('_')))) {
            qsizetype j = i;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString word = sql.mid(i, j - i);
            spelling.insert(word.toLower(), spelling.value(word.toLower(), word));
            i = j;
        } else {
            ++i;
        }
    }
    return spelling;
}

// The connection's start options: each of the session settings as "-c name=value".
QByteArray sessionOptions()
{
    QByteArray options;
    for (const auto &[name, value] : PgSessionSettings())
        options += (options.isEmpty() ? "-c " : " -c ") + name + '=' + value;
    return options;
}

} // namespace

const QList<std::pair<QByteArray, QByteArray>> &PgSessionSettings()
{
    static const QList<std::pair<QByteArray, QByteArray>> settings = {
        {"DateStyle", "ISO,YMD"},
        {"lc_monetary", "C"},
        {"standard_conforming_strings", "on"},
        {"extra_float_digits", "1"},
    };
    return settings;
}

PgDriver::~PgDriver()
{
    close();
}

void PgDriver::open(const ConnectionParams &params, const QString &, int timeoutSeconds)
{
    close();
    const QByteArray host = params.host.toUtf8();
    const QByteArray port = params.port > 0 ? QByteArray::number(params.port) : QByteArray();
    const QByteArray dbname = params.database.toUtf8();
    const QByteArray user = params.user.toUtf8();
    const QByteArray password = params.password.toUtf8();
    const QByteArray timeout = QByteArray::number(timeoutSeconds > 0 ? timeoutSeconds : 15);
    QList<const char *> keys{"host", "dbname", "connect_timeout", "client_encoding",
                             "application_name", "options"};
    static const QByteArray options = sessionOptions();
    QList<const char *> values{host.constData(), dbname.constData(), timeout.constData(), "UTF8",
                               "lumo", options.constData()};
    if (!port.isEmpty()) {
        keys.append("port");
        values.append(port.constData());
    }
    if (!user.isEmpty()) {
        keys.append("user");
        values.append(user.constData());
    }
    if (!password.isEmpty()) {
        keys.append("password");
        values.append(password.constData());
    }
    keys.append(nullptr);
    values.append(nullptr);
    PGconn *conn = PQconnectdbParams(keys.constData(), values.constData(), 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const QString text = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                                  : QStringLiteral("out of memory");
        PQfinish(conn);
        throw DbError(kDbProviderError, sourceName(), text);
    }
    m_conn = conn;
    {
        std::lock_guard<std::mutex> locker(m_cancelLock);
        m_cancel = PQgetCancel(m_conn);
    }
    PQsetNoticeReceiver(m_conn, [](void *, const PGresult *) {}, nullptr);
}

void PgDriver::close()
{
    {
        std::lock_guard<std::mutex> locker(m_cancelLock);
        if (m_cancel) {
            PQfreeCancel(m_cancel);
            m_cancel = nullptr;
        }
    }
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_asyncPending = false;
    m_resetPending = false;
    forgetTables();
}

void PgDriver::interrupt()
{
    ++m_interrupts;
    char error[256];
    std::lock_guard<std::mutex> locker(m_cancelLock);
    if (m_cancel)
        PQcancel(m_cancel, error, int(sizeof error));
}

TransactionState PgDriver::transactionState() const
{
    if (!m_conn)
        return TransactionState::Idle;
    if (PQstatus(m_conn) != CONNECTION_OK)
        return TransactionState::Broken;
    // The session's reset under way leaves it idle; a failure of it opens a new one at next use.
    if (m_resetPending)
        return TransactionState::Idle;
    switch (PQtransactionStatus(m_conn)) {
    case PQTRANS_IDLE:
        return TransactionState::Idle;
    case PQTRANS_INTRANS:
        return TransactionState::Open;
    case PQTRANS_INERROR:
        return TransactionState::Failed;
    default: // a statement still under way, or a state libpq cannot tell
        return TransactionState::Broken;
    }
}

void PgDriver::restoreIdle()
{
    if (!m_conn)
        return;
    drainAsync();
    if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_ACTIVE)
        abandonResults(); // what a statement still under way sends is dropped

    if (PQstatus(m_conn) != CONNECTION_OK || PQtransactionStatus(m_conn) == PQTRANS_UNKNOWN) {
        if (!reconnect())
            fail(nullptr);
        return;
    }
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    ResultPtr r(PQexec(m_conn, "ROLLBACK"));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        fail(r.release());
    forgetTables();
}

void PgDriver::resetSession()
{
    if (!m_conn)
        return;
    drainAsync();
    // DISCARD ALL cannot run inside a transaction: the caller ends it first.
    if (PQstatus(m_conn) != CONNECTION_OK || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    // Only a statement changes a session; after any, whatever it was, the session is reset: the
    // engine tells no statement that changed nothing from one that ran code that did.
    if (!m_sessionUsed)
        return;
    // Sent now, its answer read before the connection's next use (finishReset): the engine runs
    // the next statement only after it, and its failure opens a new session before that. The
    // request's reply meanwhile goes its way.
    if (PQsendQuery(m_conn, "DISCARD ALL")) {
        m_resetPending = true;
        m_sessionUsed = false;
        return;
    }
    // A new session is as the connection opened.
    if (!reconnect())
        fail(nullptr);
    m_sessionUsed = false;
}

void PgDriver::finishReset()
{
    if (!m_resetPending)
        return;
    m_resetPending = false;
    ResultPtr failure(takeFailure());
    if (!failure && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    // A new session is as the connection opened.
    if (!reconnect())
        fail(failure.release());
}

void PgDriver::setAccessPolicy(std::shared_ptr<const AccessPolicy> policy)
{
    m_ownLoginRole = policy && !policy->trustedFunction.isEmpty();
    m_policy = std::move(policy);
}

bool PgDriver::lostConnection()
{
    if (!m_conn)
        return false;
    if (PQstatus(m_conn) != CONNECTION_OK)
        return true;
    if (m_asyncPending)
        return false;
    // The reset after the last request is read first (a failed one opens a new session).
    try {
        finishReset();
    } catch (const DbError &) {
        return true;
    }
    // A backend the server ended sent its last message and closed the socket: the first read
    // takes the message, the next one finds the end. A live idle connection has nothing to read.
    for (int read = 0; read < 2; ++read)
        if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
            return true;
    return false;
}

bool PgDriver::reconnect()
{
    for (int session = 0; session < 2; ++session) {
        // The login role's password and stored settings are the server's: they are set again,
        // with the owner's rights, before the connection logs in as it.
        if (m_ownLoginRole && m_policy && m_policy->restoreLoginRole)
            m_policy->restoreLoginRole(QString::fromUtf8(PQuser(m_conn)));
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK)
            return false;
        {
            std::lock_guard<std::mutex> locker(m_cancelLock);
            if (m_cancel)
                PQfreeCancel(m_cancel);
            m_cancel = PQgetCancel(m_conn);
        }
        forgetTables();
        if (!m_ownLoginRole)
            return true;
        // The role may change its own stored settings (ALTER ROLE CURRENT_USER SET ..., also
        // from a DO block): the new session started with them. They are cleared, and the session
        // opened once more without them; first lifted are those that would keep the session from
        // clearing them.
        ResultPtr lifted(PQexec(m_conn, "set role none; set default_transaction_read_only = off; "
                                        "set statement_timeout = 0; set lock_timeout = 0"));
        if (PQresultStatus(lifted.get()) != PGRES_COMMAND_OK)
            fail(lifted.release());
        ResultPtr stored(PQexec(m_conn, "select 1 from pg_db_role_setting where setrole = "
                                        "(select oid from pg_roles where rolname = session_user) "
                                        "and setdatabase in (0, (select oid from pg_database "
                                        "where datname = current_database()))"));
        if (PQresultStatus(stored.get()) != PGRES_TUPLES_OK)
            fail(stored.release());
        if (PQntuples(stored.get()) == 0) {
            // The session's defaults are the database's and the start options' again.
            ResultPtr reset(PQexec(m_conn, "reset all"));
            if (PQresultStatus(reset.get()) != PGRES_COMMAND_OK)
                fail(reset.release());
            return true;
        }
        const QByteArray clear = "alter role session_user reset all; alter role session_user in database "
            + quoteIdentifier(QString::fromUtf8(PQdb(m_conn))).toUtf8() + " reset all";
        ResultPtr cleared(PQexec(m_conn, clear.constData()));
        if (PQresultStatus(cleared.get()) != PGRES_COMMAND_OK)
            fail(cleared.release());
    }
    return true;
}

void PgDriver::fail(PGresult *result)
{
    QString text = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)
                                            : nullptr);
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    // insufficient_privilege: the login role lacks the grant (sessions without the design right).
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && qstrcmp(state, "42501") == 0)
        m_refusal = text;
    // read_only_sql_transaction: a write inside a transaction begun READ ONLY.
    if (state && qstrcmp(state, "25006") == 0)
        m_readOnlyRefused = true;
    DbError error(kDbProviderError, sourceName(), text);
    if (state)
        error.setState(QString::fromLatin1(state));
    PQclear(result);
    throw error;
}

void PgDriver::drainAsync()
{
    finishReset();
    if (!m_asyncPending)
        return;
    while (PGresult *r = PQgetResult(m_conn))
        PQclear(r);
    m_asyncPending = false;
}

const PgDriver::TableInfo &PgDriver::tableInfo(unsigned oid)
{
    auto it = m_tables.find(oid);
    if (it != m_tables.end())
        return *it;
    TableInfo info;
    const QByteArray oidText = QByteArray::number(oid);
    const char *params[] = {oidText.constData()};
    ResultPtr r(PQexecParams(
        m_conn,
        "select a.attnum, a.attname, t.typname, a.atttypmod, a.attnotnull,"
        " (a.attidentity <> '' or coalesce(pg_get_expr(d.adbin, d.adrelid) like 'nextval(%', false)),"
        " coalesce(a.attnum = any(i.indkey), false), c.relname, a.attidentity = 'a',"
        " a.attgenerated = 's', n.nspname"
        " from pg_attribute a join pg_class c on c.oid = a.attrelid"
        " join pg_namespace n on n.oid = c.relnamespace"
        " join pg_type t on t.oid = a.atttypid"
        " left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum"
        " left join pg_index i on i.indrelid = a.attrelid and i.indisprimary"
        " where a.attrelid = $1::oid and a.attnum > 0 and not a.attisdropped order by a.attnum",
        1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            ColumnInfo col;
            const int attnum = atoi(PQgetvalue(r.get(), i, 0));
            col.name = QString::fromUtf8(PQgetvalue(r.get(), i, 1));
            col.typeName = QString::fromUtf8(PQgetvalue(r.get(), i, 2));
            col.typmod = atoi(PQgetvalue(r.get(), i, 3));
            col.notNull = *PQgetvalue(r.get(), i, 4) == 't';
            col.identity = *PQgetvalue(r.get(), i, 5) == 't';
            col.key = *PQgetvalue(r.get(), i, 6) == 't';
            info.name = QString::fromUtf8(PQgetvalue(r.get(), i, 7));
            col.numberedOnly = *PQgetvalue(r.get(), i, 8) == 't';
            col.generated = *PQgetvalue(r.get(), i, 9) == 't';
            info.schema = QString::fromUtf8(PQgetvalue(r.get(), i, 10));
            if (col.key)
                info.key.append(col.name);
            info.columns.insert(attnum, col);
        }
    }
    return *m_tables.insert(oid, info);
}

void PgDriver::describe(PGresult *res, RowsRead &read)
{
    QueryResult &result = read.result;
    result = QueryResult();
    result.hasRows = true;
    read.bytes = 0;
    read.oids.clear();
    read.types.clear();
    read.tables.clear();
    const QHash<QString, QString> spelling = writtenSpellings(read.sql);
    const int columns = PQnfields(res);
    for (int c = 0; c < columns; ++c) {
        ColumnDesc col;
        col.name = QString::fromUtf8(PQfname(res, c));
        if (col.name == QLatin1String("?column?"))
            col.name.clear();
        else if (col.name == col.name.toLower())
            col.name = spelling.value(col.name, col.name);
        const unsigned oid = PQftype(res, c);
        read.oids.append(oid);
        read.types.append(typeFromOid(oid, PQfmod(res, c)));
        read.tables.append({PQftable(res, c), PQftablecol(res, c)});
        result.columns.append(col);
    }
}

void PgDriver::appendRow(PGresult *res, RowsRead &read)
{
    const int columns = PQnfields(res);
    qint64 rowBytes = 0;
    for (int c = 0; c < columns; ++c)
        rowBytes += PQgetlength(res, 0, c);
    // Counted before the values are copied: the read stops at the row that passes the limit.
    chargeResultRow(&read.bytes, rowBytes, columns);
    Row row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(res, 0, c)) {
            row.append(DbNull());
            continue;
        }
        const char *text = PQgetvalue(res, 0, c);
        const int length = PQgetlength(res, 0, c);
        if (read.oids.at(c) == kBytea)
            row.append(decodeBytea(text, length));
        else
            row.append(ToFieldValue(QString::fromUtf8(text, length), read.types.at(c).type));
    }
    read.result.rows.append(row);
}

// What the catalogue tells of the columns read from tables; asked once the rows are in, when the
// connection is free for the catalogue's question.
void PgDriver::completeColumns(RowsRead &read)
{
    QueryResult &result = read.result;
    const int columns = int(result.columns.size());
    for (int c = 0; c < columns; ++c) {
        ColumnDesc &col = result.columns[c];
        DeclaredType dt = read.types.at(c);
        const auto [table, tableColumn] = read.tables.at(c);
        if (table != 0 && tableColumn > 0) {
            const TableInfo &info = tableInfo(table);
            const auto it = info.columns.constFind(tableColumn);
            if (it != info.columns.cend()) {
                col.baseTable = info.name;
                col.baseSchema = info.schema;
                col.baseColumn = it->name;
                col.tableKey = info.key;
                col.isIdentity = it->identity;
                // PostgreSQL's own bit and varbit are bit strings, shown as their text.
                const bool bitString = it->typeName == QLatin1String("bit")
                    || it->typeName == QLatin1String("varbit");
                const DeclaredType domain = TypeFromDeclaration(it->typeName);
                if (domain.type == adBoolean && !bitString) {
                    // The yesno domain over smallint: its numbers read as booleans.
                    if (dt.type != adBoolean)
                        for (Row &row : result.rows)
                            row[c] = ToFieldValue(row.at(c), adBoolean);
                    dt = domain;
                }
                if (col.isIdentity) {
                    col.attributes = adFldFixed | (it->numberedOnly ? adFldRowID : 0);
                } else {
                    col.attributes = adFldUpdatable;
                    if (!it->notNull)
                        col.attributes |= adFldIsNullable | adFldMayBeNull;
                }
                if (it->generated)
                    col.attributes |= adFldGenerated;
                if (it->key)
                    col.attributes |= adFldKeyColumn;
            }
        } else {
            col.attributes = adFldMayBeNull;
        }
        if (FixedSizeOf(dt.type) && !col.isIdentity)
            col.attributes |= adFldFixed;
        if (dt.type == adLongVarWChar || dt.type == adLongVarBinary)
            col.attributes |= adFldLong;
        col.type = dt.type;
        col.definedSize = dt.definedSize;
    }
    // count(*) and sum() of int columns are bigint here and int on SQL Server: an expression
    // column of bigint whose values fit 32 bits is reported as adInteger, as on SQLite.
    for (int c = 0; c < columns; ++c) {
        ColumnDesc &col = result.columns[c];
        if (read.oids.at(c) != kInt8 || !col.baseTable.isEmpty())
            continue;
        bool fits = true;
        for (const Row &row : std::as_const(result.rows)) {
            const QVariant &v = row.at(c);
            fits = fits && (IsDbNull(v) || v.toLongLong() == qlonglong(int(v.toLongLong())));
        }
        if (!fits)
            continue;
        col.type = adInteger;
        col.definedSize = FixedSizeOf(adInteger);
        for (Row &row : result.rows)
            if (!IsDbNull(row.at(c)))
                row[c] = int(row.at(c).toLongLong());
    }
}

QueryResult PgDriver::commandResult(PGresult *res)
{
    QueryResult result;
    const char *n = PQcmdTuples(res);
    result.affected = *n ? atoll(n) : 0;
    // Only a change of the schema can change what the table cache holds.
    const QByteArray tag(PQcmdStatus(res));
    if (tag.startsWith("CREATE") || tag.startsWith("ALTER") || tag.startsWith("DROP")
        || tag.startsWith("DO") || tag.startsWith("GRANT") || tag.startsWith("REVOKE")
        || tag.startsWith("REASSIGN")) {
        // Seen by every connection of the process now, and again when its transaction ends.
        NoteSchemaChange();
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            m_schemaChangedInTransaction = true;
        forgetTables();
    } else if (tag.startsWith("ROLLBACK")) {
        forgetTables();
    } else if (tag.startsWith("COMMIT") && m_schemaChangedInTransaction) {
        NoteSchemaChange();
        m_schemaChangedInTransaction = false;
    }
    return result;
}

void PgDriver::forgetTables()
{
    m_tables.clear();
    ++m_schemaEpoch;
    if (m_schemaChangedInTransaction
        && (!m_conn || PQtransactionStatus(m_conn) == PQTRANS_IDLE)) {
        NoteSchemaChange();
        m_schemaChangedInTransaction = false;
    }
}

QString PgDriver::schemaStamp()
{
    if (!m_conn)
        return {};
    return QStringLiteral("%1/%2").arg(SchemaChanges()).arg(m_schemaEpoch);
}

void PgDriver::endCopy(int status)
{
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(m_conn, "COPY FROM STDIN is not supported");
        return;
    }
    char *data = nullptr;
    while (PQgetCopyData(m_conn, &data, 0) > 0)
        PQfreemem(data);
}

QueryResult PgDriver::readResults(const QString &sql)
{
    // One row at a time: libpq never holds more than the row being read, and the result limit
    // stops the read before the memory of a larger result is spent.
    PQsetSingleRowMode(m_conn);
    RowsRead read;
    read.sql = sql;
    ResultPtr failure;
    QString refusal;
    bool inRows = false;
    // As PQexec: the result is that of the last statement of the text, or its first failure.
    while (PGresult *next = nextResult(read)) {
        ResultPtr res(next);
        const ExecStatusType status = PQresultStatus(next);
        if (failure)
            continue;
        switch (status) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            if (!inRows)
                describe(next, read);
            inRows = status == PGRES_SINGLE_TUPLE;
            if (inRows) {
                try {
                    appendRow(next, read);
                } catch (const DbError &) {
                    res.reset();
                    abandonResults();
                    throw;
                }
            }
            break;
        case PGRES_COMMAND_OK:
            read.result = commandResult(next);
            break;
        case PGRES_EMPTY_QUERY:
            read.result = QueryResult();
            read.result.affected = 0;
            break;
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
        case PGRES_COPY_BOTH:
            // Data of a copy has no place in a result: the copy ends here, and the text fails.
            endCopy(status);
            refusal = QStringLiteral("COPY with the client is not supported.");
            break;
        default:
            read.result = QueryResult();
            failure = std::move(res);
        }
    }
    if (failure)
        fail(failure.release());
    if (!refusal.isEmpty())
        throw DbError(kDbProviderError, sourceName(), refusal);
    if (read.result.hasRows)
        completeColumns(read);
    return std::move(read.result);
}

PGresult *PgDriver::nextResult(const RowsRead &read)
{
    // A row's text becomes two bytes a character: what is on its way may take twice its bytes.
    const qint64 allowed = m_maxResultBytes > 0 ? qMax<qint64>(0, m_maxResultBytes - read.bytes) / 2 : -1;
    switch (AwaitPgResult(m_conn, allowed, m_interrupts)) {
    case PgWaitEnd::Ready:
        return PQgetResult(m_conn);
    case PgWaitEnd::OverBound:
        abandonConnection();
        failResultLimit();
    case PgWaitEnd::CancelUnanswered:
        abandonConnection();
        throw DbError(kDbProviderError, sourceName(), QStringLiteral("canceling statement due to user request"));
    }
    return PQgetResult(m_conn);
}

void PgDriver::abandonConnection()
{
    // The backend cannot be stopped while it sends: the connection ends, which ends its statement
    // and rolls its transaction back; the connection opens again before its next use.
    ::shutdown(PQsocket(m_conn), SHUT_RDWR);
    while (PGresult *r = PQgetResult(m_conn))
        PQclear(r);
}

void PgDriver::abandonResults()
{
    // The rest of the result is not wanted: the server stops sending it, and what is on its way is
    // read and dropped, so that the connection is ready for the next statement.
    interrupt();
    while (PGresult *r = PQgetResult(m_conn))
        PQclear(r);
}

PGresult *PgDriver::takeFailure()
{
    ResultPtr failure;
    while (PGresult *r = PQgetResult(m_conn)) {
        if (!failure && PQresultStatus(r) != PGRES_COMMAND_OK)
            failure.reset(r);
        else
            PQclear(r);
    }
    return failure.release();
}

QString PgDriver::changeStamp()
{
    // The snapshot names every transaction not yet committed and the next one to come: it stays
    // the same exactly while no transaction of the cluster has committed or begun to write. Inside
    // a transaction it would not see the transaction's own changes: no stamp there.
    if (!m_conn)
        return {};
    try {
        drainAsync();
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            return {};
        return exec(QStringLiteral("select pg_current_snapshot()::text")).rows.value(0).value(0).toString();
    } catch (const DbError &) {
        return {};
    }
}

namespace {

const QString kZeroByteRefusal = QStringLiteral("A text value holds a zero byte, which PostgreSQL cannot take.");

// Values in the forms libpq takes them: text, bytes of a bytea as binary.
struct PgParams {
    PgParams() = default;
    explicit PgParams(const QList<QVariant> &params)
    {
        for (const QVariant &v : params)
            set(count(), v);
    }
    // The value at the placeholder (from 0) in the form the engine is sent.
    void set(int index, const QVariant &v)
    {
        if (v.typeId() == qMetaTypeId<TypedParam>()) {
            setTyped(index, v.value<TypedParam>().value);
            return;
        }
        if (IsDbEmptyOrNull(v)) {
            setNull(index);
            return;
        }
        QByteArray bytes;
        int format = 0;
        unsigned type = 0;
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            bytes = v.toBool() ? "1" : "0";
            break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
        case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Long:
            bytes = QByteArray::number(v.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float:
            bytes = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            bytes = v.toByteArray();
            format = 1;
            type = kBytea;
            break;
        case QMetaType::QDateTime:
            bytes = DbDateTimeText(v.toDateTime()).toUtf8();
            break;
        default:
            // A typed number goes as its text: the engine converts it by the column's type.
            bytes = v.typeId() == qMetaTypeId<DecimalText>() ? v.value<DecimalText>().text.toUtf8()
                                                            : v.toString().toUtf8();
        }
        place(index, format, type);
        storage[index] = bytes;
        values[index] = storage.at(index).constData();
        lengths[index] = int(bytes.size());
    }
    // A value of a designer's statement: its type goes with it (a QString here is a text typed as
    // text; an untyped text does not come here).
    void setTyped(int index, const QVariant &v)
    {
        // A null pointer is NULL typed as text ("?x is null" needs a type).
        if (v.typeId() == QMetaType::Nullptr) {
            setNull(index);
            types[index] = kText;
            return;
        }
        // A number that is no value: NULL typed as numeric ("?A * ?B" of empty fields).
        if (v.typeId() == qMetaTypeId<DecimalText>() && v.value<DecimalText>().text.isEmpty()) {
            setNull(index);
            types[index] = kNumeric;
            return;
        }
        set(index, v);
        if (IsDbEmptyOrNull(v))
            return;
        switch (v.metaType().id()) {
        case QMetaType::Bool: types[index] = kBool; break;
        // An int as the engine types a whole-number literal within 32 bits ("date - 5" needs it).
        case QMetaType::Int: types[index] = kInt4; break;
        case QMetaType::UInt: case QMetaType::LongLong:
        case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Long:
            types[index] = kInt8;
            break;
        case QMetaType::Double: case QMetaType::Float:
            // The shortest text that reads back as the same double.
            storage[index] = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            values[index] = storage.at(index).constData();
            lengths[index] = int(storage.at(index).size());
            types[index] = kFloat8;
            break;
        case QMetaType::QDateTime: types[index] = kTimestamp; break;
        case QMetaType::QString: types[index] = kText; break;
        default:
            if (v.typeId() == qMetaTypeId<DecimalText>())
                types[index] = kNumeric;
        }
    }
    void setNull(int index)
    {
        place(index, 0, 0);
        values[index] = nullptr;
        lengths[index] = 0;
    }
    // Text goes to the engine ended by a zero byte (the engine takes no length for a text).
    void setText(int index, QByteArrayView text)
    {
        place(index, 0, 0);
        storage[index] = text.toByteArray();
        values[index] = storage.at(index).constData();
        lengths[index] = int(text.size());
    }
    void clear()
    {
        storage.clear();
        values.clear();
        lengths.clear();
        formats.clear();
        types.clear();
    }
    int count() const { return int(values.size()); }
    // Whether a value sent as text holds a zero byte: the engine would read the text only up to
    // it (and stores no zero byte in a text), so the value would stand for another one.
    bool textWithZeroByte() const
    {
        for (int i = 0; i < count(); ++i)
            if (formats.at(i) == 0 && values.at(i) && storage.at(i).contains('\0'))
                return true;
        return false;
    }

    QList<QByteArray> storage;
    QList<const char *> values;
    QList<int> lengths;
    QList<int> formats;
    QList<unsigned> types;

private:
    void place(int index, int format, unsigned type)
    {
        if (index >= count()) {
            storage.resize(index + 1);
            values.resize(index + 1);
            lengths.resize(index + 1);
            formats.resize(index + 1);
            types.resize(index + 1);
        }
        formats[index] = format;
        types[index] = type;
    }
};

} // namespace

void PgDriver::useStandardStrings()
{
    if (!m_conn)
        return;
    drainAsync();
    // The server reports the setting on every change; asking costs nothing.
    const char *setting = PQparameterStatus(m_conn, "standard_conforming_strings");
    if (setting && qstrcmp(setting, "on") == 0)
        return;
    try {
        exec(QStringLiteral("set standard_conforming_strings = on"));
    } catch (const DbError &) {
        // In a failed transaction only its end runs, and that takes no literal.
        if (PQtransactionStatus(m_conn) != PQTRANS_INERROR)
            throw;
    }
}

QueryResult PgDriver::exec(const QString &sql, const QList<QVariant> &params)
{
    // Values go in the extended protocol; without them the simple protocol also runs a text of
    // several statements.
    if (!params.isEmpty())
        return execOne(sql, params);
    if (!m_conn)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    drainAsync();
    noteStatement();
    if (!PQsendQuery(m_conn, sql.toUtf8().constData()))
        fail(nullptr);
    return readResults(sql);
}

QueryResult PgDriver::execOne(const QString &sql, const QList<QVariant> &params)
{
    if (!m_conn)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    drainAsync();
    noteStatement();
    const QByteArray utf8 = sql.toUtf8();
    const PgParams bound(params);
    if (bound.textWithZeroByte())
        throw DbError(kE_FAIL, sourceName(), kZeroByteRefusal);
    // The extended protocol, also without values: the engine refuses a text of several
    // statements before it runs any.
    if (!PQsendQueryParams(m_conn, utf8.constData(), bound.count(), bound.types.constData(),
                           bound.values.constData(), bound.lengths.constData(), bound.formats.constData(), 0))
        fail(nullptr);
    return readResults(sql);
}

QList<unsigned> PgDriver::parameterTypes(const QString &sql, const QList<QVariant> &params)
{
    if (!m_conn)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    drainAsync();
    noteStatement();
    const PgParams bound(params);
    ResultPtr prepared(PQprepare(m_conn, "", sql.toUtf8().constData(), bound.count(), bound.types.constData()));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        fail(prepared.release());
    ResultPtr described(PQdescribePrepared(m_conn, ""));
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        fail(described.release());
    QList<unsigned> types;
    for (int i = 0; i < PQnparams(described.get()); ++i)
        types.append(PQparamtype(described.get(), i));
    return types;
}

int PgDriver::NumberTypeBits(unsigned type)
{
    switch (type) {
    case kInt2: return 16;
    case kInt4: return 32;
    case kInt8: return 64;
    case kNumeric: case kFloat4: case kFloat8: return 0;
    default: return -1;
    }
}

// A statement prepared once under a name of its own: each run only sends values. The name is
// given back when the statement goes (after the transaction it ran in has ended).
class PgStatement : public DbStatement {
public:
    PgStatement(PgDriver &driver, const QByteArray &name, const QString &sql)
        : m_driver(driver), m_name(name), m_sql(sql)
    {
    }
    ~PgStatement() override
    {
        if (!m_driver.m_conn)
            return;
        try {
            m_driver.exec(QStringLiteral("DEALLOCATE ") + QString::fromLatin1(m_name));
        } catch (const DbError &) {
            // A connection that failed meanwhile keeps it until it closes.
        }
    }
    void run(const QList<QVariant> &params) override { send(PgParams(params)); }
    void bindNull(int index) override { m_placed.setNull(index); }
    void bindText(int index, QByteArrayView utf8) override { m_placed.setText(index, utf8); }
    void bindInteger(int index, qint64 value) override { m_placed.set(index, qlonglong(value)); }
    // The engine reads the number's text by the column's type.
    void bindNumber(int index, QByteArrayView number) override { m_placed.setText(index, number); }
    void bindValue(int index, const QVariant &value) override { m_placed.set(index, value); }
    void step() override
    {
        const PgParams placed = std::exchange(m_placed, {});
        send(placed);
    }

private:
    void send(const PgParams &bound)
    {
        if (bound.textWithZeroByte())
            throw DbError(kE_FAIL, m_driver.sourceName(), kZeroByteRefusal);
        m_driver.drainAsync();
        m_driver.noteStatement();
        if (!PQsendQueryPrepared(m_driver.m_conn, m_name.constData(), bound.count(), bound.values.constData(),
                                 bound.lengths.constData(), bound.formats.constData(), 0))
            m_driver.fail(nullptr);
        m_driver.readResults(m_sql);
    }

    PgDriver &m_driver;
    QByteArray m_name;
    QString m_sql;
    PgParams m_placed;
};

std::unique_ptr<DbStatement> PgDriver::prepare(const QString &sql)
{
    if (!m_conn)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    drainAsync();
    noteStatement();
    const QByteArray name = "lumo_prepared_" + QByteArray::number(++m_prepared);
    if (!PQsendPrepare(m_conn, name.constData(), sql.toUtf8().constData(), 0, nullptr))
        fail(nullptr);
    readResults(sql);
    return std::make_unique<PgStatement>(*this, name, sql);
}

// The rows of one COPY ... FROM STDIN in its text form: a row's values separated by tabs, \N for
// NULL, a backslash, tab, newline and carriage return in a value written as its escape. Each
// value is the text the prepared insert would send for it (PgParams), so that the engine reads
// it by the column's type as it reads the insert's. The rows go out in blocks of about 64 KB:
// no more than one block is held, whatever the number of rows.
class PgRowStream : public DbRowStream {
public:
    PgRowStream(PgDriver &driver, int columns) : m_driver(driver), m_columns(columns)
    {
        m_block.reserve(kBlockBytes + 4096);
    }
    ~PgRowStream() override
    {
        if (!m_open || !m_driver.m_conn)
            return;
        // Abandoned: the engine fails the COPY and keeps none of its rows.
        PQputCopyEnd(m_driver.m_conn, "the rows were abandoned");
        while (PGresult *r = PQgetResult(m_driver.m_conn))
            PQclear(r);
    }
    void run(const QList<QVariant> &params) override
    {
        for (int i = 0; i < params.size(); ++i)
            bindValue(i, params.at(i));
        step();
    }
    void bindNull(int index) override
    {
        next(index);
        m_block += "\\N";
    }
    void bindText(int index, QByteArrayView utf8) override
    {
        next(index);
        appendEscaped(utf8);
    }
    void bindInteger(int index, qint64 value) override
    {
        next(index);
        char digits[24];
        const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
        m_block.append(digits, length);
    }
    void bindNumber(int index, QByteArrayView number) override
    {
        next(index);
        appendEscaped(number);
    }
    void bindValue(int index, const QVariant &value) override
    {
        PgParams one;
        one.set(0, value);
        next(index);
        if (!one.values.at(0)) {
            m_block += "\\N";
        } else if (one.formats.at(0) == 1) {
            // Bytes in bytea's hex form, its backslash escaped.
            m_block += "\\\\x";
            m_block += QByteArray::fromRawData(one.values.at(0), one.lengths.at(0)).toHex();
        } else {
            appendEscaped(QByteArrayView(one.values.at(0), one.lengths.at(0)));
        }
    }
    void step() override
    {
        if (m_placed != m_columns)
            throw DbError(kE_FAIL, m_driver.sourceName(), QStringLiteral("A row of the COPY lacks values."));
        m_block += '\n';
        m_placed = 0;
        if (m_block.size() >= kBlockBytes)
            send();
    }
    void finish() override
    {
        send();
        m_open = false;
        if (PQputCopyEnd(m_driver.m_conn, nullptr) != 1)
            failCopy();
        if (PGresult *failure = m_driver.takeFailure())
            failWith(failure);
    }
    qint64 refusedRow() const override { return m_refusedRow; }

private:
    static constexpr qsizetype kBlockBytes = 64 * 1024;

    // Starts the value at the placeholder (from 0): values come in the order of the columns.
    void next(int index)
    {
        if (index != m_placed)
            throw DbError(kE_FAIL, m_driver.sourceName(), QStringLiteral("The values of a COPY row are out of order."));
        if (m_placed++ > 0)
            m_block += '\t';
    }
    void appendEscaped(QByteArrayView bytes)
    {
        qsizetype from = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            const char escape = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : 0;
            if (!escape)
                continue;
            m_block.append(bytes.data() + from, i - from);
            m_block += '\\';
            m_block += escape;
            from = i + 1;
        }
        m_block.append(bytes.data() + from, bytes.size() - from);
    }
    void send()
    {
        if (m_block.isEmpty())
            return;
        if (PQputCopyData(m_driver.m_conn, m_block.constData(), int(m_block.size())) != 1) {
            m_open = false;
            failCopy();
        }
        m_block.resize(0);
    }
    // The COPY ended before its rows did (the engine refused one already, or the connection
    // broke): the engine's error, its results read.
    [[noreturn]] void failCopy()
    {
        m_open = false;
        failWith(m_driver.takeFailure());
    }
    // The engine's error, with the row its report names: the context of a row's refusal ends in
    // "COPY table, line N" (a trigger's own context lines come before it), N counted from 1.
    [[noreturn]] void failWith(PGresult *failure)
    {
        const char *context = failure ? PQresultErrorField(failure, PG_DIAG_CONTEXT) : nullptr;
        for (const QByteArray &line : QByteArray(context ? context : "").split('\n')) {
            if (!line.startsWith("COPY "))
                continue;
            const qsizetype at = line.indexOf(", line ");
            qsizetype end = at + 7;
            while (at >= 0 && end < line.size() && line[end] >= '0' && line[end] <= '9')
                ++end;
            bool read = false;
            const qint64 number = at >= 0 ? line.mid(at + 7, end - at - 7).toLongLong(&read) : 0;
            if (read && number > 0)
                m_refusedRow = number - 1;
        }
        m_driver.fail(failure);
    }

    PgDriver &m_driver;
    const int m_columns;
    int m_placed = 0;
    bool m_open = true;
    qint64 m_refusedRow = -1;
    QByteArray m_block;
};

std::unique_ptr<DbRowStream> PgDriver::streamRows(const QString &table, const QStringList &columns)
{
    if (!m_conn)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    if (columns.isEmpty())
        return nullptr;
    // COPY stores rows as they are: a view or rules would take an insert otherwise. The catalogue
    // is asked at each stream, never remembered: another program may add a rule at any time, and
    // this server's own schema stamp would not see it.
    const bool plain = !exec(QStringLiteral("select 1 from pg_class where oid = to_regclass($1) "
                                            "and relkind in ('r', 'p') and not relhasrules"),
                             {table})
                            .rows.isEmpty();
    if (!plain)
        return nullptr;
    drainAsync();
    noteStatement();
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1Char(',')));
    if (!PQsendQuery(m_conn, sql.toUtf8().constData()))
        fail(nullptr);
    PGresult *started = PQgetResult(m_conn);
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        // Refused (rights, a read-only transaction): the rest of its results read first.
        while (PGresult *r = PQgetResult(m_conn))
            PQclear(r);
        fail(started);
    }
    PQclear(started);
    return std::make_unique<PgRowStream>(*this, int(columns.size()));
}

QString PgDriver::encryptedPassword(const QString &role, const QString &password)
{
    if (!m_conn)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    drainAsync();
    char *encrypted = PQencryptPasswordConn(m_conn, password.toUtf8().constData(),
                                            role.toUtf8().constData(), nullptr);
    if (!encrypted)
        fail(nullptr);
    const QString text = QString::fromUtf8(encrypted);
    PQfreemem(encrypted);
    return text;
}

void PgDriver::execAsync(const QString &sql)
{
    if (!m_conn)
        throw DbError(kE_FAIL, sourceName(), QStringLiteral("The connection is closed."));
    drainAsync();
    noteStatement();
    if (!PQsendQuery(m_conn, sql.toUtf8().constData()))
        fail(nullptr);
    // Its rows are dropped one by one when drained, never gathered.
    PQsetSingleRowMode(m_conn);
    m_asyncPending = true;
}

} // namespace adodb
