#include "data/StatementUnit.h"

#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/SaveTransaction.h"
#include "data/TakeNextStatement.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlNormaliser.h"

#include <QRegularExpression>

namespace {

struct StatementText {
    int statements = 0;
    bool runsAsWritten = false; // a statement controls transactions or is refused inside one
};

StatementText readStatementText(const QString &script)
{
    // Statements that control transactions themselves, and statements that the engines refuse
    // inside a transaction (or ignore there, as SQLite does some pragmas).
    static const QRegularExpression runsAsWritten(
        QStringLiteral("^(begin|commit|rollback|end|abort|savepoint|release|start\\s+transaction|"
                       "prepare\\s+transaction|set\\s+transaction|vacuum|reindex|cluster|attach|"
                       "detach|pragma|checkpoint|alter\\s+system|(create|drop)\\s+(database|"
                       "tablespace)|(create|drop)\\s+(unique\\s+)?index\\s+concurrently|"
                       "refresh\\s+materialized\\s+view\\s+concurrently)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    StatementText text;
    QString rest = script;
    while (!rest.isEmpty()) {
        const QString batch = TakeNextStatement(rest);
        // The engines also run the ";"-separated statements of one batch in turn.
        const QList<bool> code = adodb::SqlCodeMask(batch);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= batch.size(); ++i) {
            if (i < batch.size() && !(code[i] && batch.at(i) == u';'))
                continue;
            const QString statement = batch.mid(start, i - start).trimmed();
            start = i + 1;
            if (statement.isEmpty())
                continue;
            if (runsAsWritten.match(statement).hasMatch()) {
                text.runsAsWritten = true;
                return text;
            }
            ++text.statements;
        }
    }
    return text;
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

bool RunsAsOneTransaction(const QString &script)
{
    const StatementText text = readStatementText(script);
    return !text.runsAsWritten && text.statements > 1;
}

QString ReadOnlyRefusalText()
{
    return QStringLiteral("您的权限不允许修改");
}

void RunStatementUnit(CLocalDataService &service, const CSendData &request, const QString &text,
                      CGetData &reply, const std::function<void()> &run)
{
    const StatementText kind = readStatementText(text);
    const bool readOnly = IsFromReadOnlyWindow(request);
    if (readOnly && kind.runsAsWritten) {
        reply.Status = REPLY_FAILED;
        reply.Message = ReadOnlyRefusalText();
        return;
    }
    if (!readOnly && (kind.runsAsWritten || kind.statements < 2)) {
        // One statement is all or nothing by itself; a text that controls its transactions
        // runs as written. Under the service's lock, so that it never runs inside another
        // request's transaction on the shared connection (and is never rolled back with it).
        const ConnectionUse use = service.Shared().Use();
        run();
        return;
    }
    const auto connection = service.Connection().GetConnection();
    // Set before the transaction begins, which then only reads; lifted after it ended.
    const ReadOnlyScope scope(connection.get(), readOnly);
    SaveTransaction transaction(service);
    if (transaction.Begin(reply)) {
        run();
        transaction.Finish(reply);
    }
    if (readOnly && connection && connection->readOnlyRefused())
        reply.Message = ReadOnlyRefusalText();
}
