#include "data/StatementUnit.h"

#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/SaveTransaction.h"
#include "data/TakeNextStatement.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlNormaliser.h"

#include <algorithm>

namespace {

// The statements of a request's text as the engine receives them: each batch ("go") as the
// normaliser rewrites it, read by the engine (SQLite prepares them; PostgreSQL's are read as psql
// ends them). Incomplete when the engine could not prepare one of them: the rest is judged as it
// runs.
adodb::StatementReading readUnit(adodb::AdoConnection &connection, const QString &script)
{
    const adodb::Engine engine = connection.engine();
    adodb::StatementReading reading;
    QString rest = script;
    while (!rest.isEmpty()) {
        const QString batch = TakeNextStatement(rest, engine);
        if (batch.isEmpty())
            continue;
        adodb::StatementReading read = connection.readStatements(adodb::NormaliseSql(batch, engine));
        reading.statements += read.statements;
        reading.complete = reading.complete && read.complete;
    }
    return reading;
}

// A statement that ends or must run outside the program's transaction.
bool runsAsWritten(const adodb::SqlStatement &statement)
{
    return statement.kind == adodb::StatementKind::TransactionControl
        || statement.kind == adodb::StatementKind::RunsAlone || statement.kind == adodb::StatementKind::SessionReset;
}

// Lets the connection only read while the unit runs.
class ReadOnlyScope {
public:
    ReadOnlyScope(adodb::AdoConnection *connection, bool readOnly)
        : m_connection(readOnly ? connection : nullptr)
    {
        if (m_connection)
            m_connection->setReadOnly(true);
    }
    ~ReadOnlyScope()
    {
        if (m_connection)
            m_connection->setReadOnly(false);
    }
    ReadOnlyScope(const ReadOnlyScope &) = delete;
    ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;

private:
    adodb::AdoConnection *m_connection;
};

} // namespace

namespace {

// Whether the reading holds more than one statement: a text the engine could not read to its end
// may (a statement after a table the text makes).
bool severalStatements(const adodb::StatementReading &reading)
{
    return reading.statements.size() > 1 || !reading.complete;
}

} // namespace

bool RunsAsOneTransaction(adodb::AdoConnection &connection, const QString &script)
{
    const adodb::StatementReading reading = readUnit(connection, script);
    return severalStatements(reading)
        && std::none_of(reading.statements.cbegin(), reading.statements.cend(), runsAsWritten);
}

QString OwnTransactionFailureText()
{
    return QStringLiteral("这段语句自行控制事务:出错之前已提交的修改保留在数据库中");
}

void RunStatementUnit(CLocalDataService &service, const CSendData &request, const QString &text,
                      CGetData &reply, const std::function<void()> &run)
{
    const adodb::Engine engine = service.Connection().GetEngine();
    const bool readOnly = IsFromReadOnlyWindow(request);
    const auto connection = service.Connection().GetConnection();
    adodb::StatementReading reading;
    if (connection && connection->isOpen())
        reading = readUnit(*connection, text);
    const QList<adodb::SqlStatement> &statements = reading.statements;
    adodb::StatementRules rules;
    rules.restricted = connection && connection->isRestricted();
    rules.readOnly = readOnly;
    // Refused before any of it runs, with the reason of its first refused statement.
    for (const adodb::SqlStatement &statement : statements) {
        const QString refusal = adodb::StatementRefusal(statement, rules);
        if (!refusal.isEmpty()) {
            reply.Status = REPLY_FAILED;
            reply.Message = refusal;
            return;
        }
    }
    const bool asWritten = std::any_of(statements.cbegin(), statements.cend(), runsAsWritten);
    // A session without the design right may reset its own session (DISCARD) as a text of its
    // own, which then runs alone; beside other statements it would take them out of the unit.
    if (rules.restricted && asWritten && severalStatements(reading)) {
        reply.Status = REPLY_FAILED;
        reply.Message = QStringLiteral("您没有管理员权限,不能把DISCARD与其他语句放在一段语句中执行,没有执行任何语句");
        return;
    }
    // A single statement is all or nothing by itself where the engine can run nothing inside it
    // that ends a transaction: on SQLite, and a read on PostgreSQL (a procedure body is no read).
    const bool single = !severalStatements(reading)
        && (engine != adodb::Engine::Postgres || statements.isEmpty()
            || statements.first().kind == adodb::StatementKind::Read);
    if (!readOnly && (asWritten || single)) {
        // Under the service's lock, so that it never runs inside another request's transaction
        // on the shared connection (and is never rolled back with it).
        const ConnectionUse use = service.Shared().Use();
        run();
        // What its statements committed before the failure stays: the reply says so.
        if (asWritten && reply.Status != 1)
            reply.Message += (reply.Message.isEmpty() ? QString() : QStringLiteral("\r\n"))
                + OwnTransactionFailureText();
        return;
    }
    // Set before the transaction begins, which then only reads; lifted after it ended. Inside
    // it the connection refuses every statement that would end it (AdoConnection).
    const ReadOnlyScope scope(connection.get(), readOnly);
    SaveTransaction transaction(service);
    if (transaction.Begin(reply)) {
        run();
        transaction.Finish(reply);
    }
    if (readOnly && connection && connection->readOnlyRefused())
        reply.Message = ReadOnlyRefusalText();
}

void RunReadingUnit(CLocalDataService &service, const QString &text, CGetData &reply,
                    const std::function<void()> &run)
{
    CSendData readOnly;
    MarkFromReadOnlyWindow(readOnly);
    RunStatementUnit(service, readOnly, text, reply, run);
}
