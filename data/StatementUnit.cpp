#include "data/StatementUnit.h"

#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/SaveTransaction.h"
#include "data/TakeNextStatement.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlNormaliser.h"
#include "platform/TextMemo.h"

#include <QRegularExpression>

namespace {

struct StatementText {
    int statements = 0;
    bool runsAsWritten = false; // a statement controls transactions or is refused inside one
    QString control;            // that statement's first word, in capitals
    bool maintains = false;     // a statement gathers statistics (ANALYZE)
    QString storesSettings;     // a statement that alters a role or a database ("ALTER ROLE")
};

StatementText readStatementTextOnce(const QString &script, adodb::Engine engine)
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
    static const QRegularExpression analyzes(QStringLiteral("^(analyze|analyse)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Statements that change what later sessions of a role or a database start with (ALTER ROLE
    // ... SET, ALTER DATABASE ... SET) or how a role logs in.
    static const QRegularExpression altersRoles(QStringLiteral("^alter\\s+(role|user|group|database)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    StatementText text;
    QString rest = script;
    while (!rest.isEmpty()) {
        const QString batch = TakeNextStatement(rest, engine);
        // The engines also run the ";"-separated statements of one batch in turn.
        const QList<bool> code = adodb::SqlCodeMask(batch, engine);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= batch.size(); ++i) {
            if (i < batch.size() && !(code[i] && batch.at(i) == u';'))
                continue;
            // Its code alone: comments, strings and quoted names are blanks, so that the first
            // word is the one the engine reads first.
            QString statement = batch.mid(start, i - start);
            for (qsizetype j = 0; j < statement.size(); ++j)
                if (!code[start + j])
                    statement[j] = u' ';
            statement = statement.trimmed();
            start = i + 1;
            if (statement.isEmpty())
                continue;
            if (runsAsWritten.match(statement).hasMatch()) {
                text.runsAsWritten = true;
                text.control = statement.section(u' ', 0, 0).toUpper();
                return text;
            }
            const QRegularExpressionMatch alters = altersRoles.match(statement);
            if (alters.hasMatch() && text.storesSettings.isEmpty())
                text.storesSettings = QStringLiteral("ALTER ") + alters.captured(1).toUpper();
            if (analyzes.match(statement).hasMatch() && text.control.isEmpty()) {
                text.maintains = true;
                text.control = statement.section(u' ', 0, 0).toUpper();
            }
            ++text.statements;
        }
    }
    return text;
}

// Asked of the same designers' statements request after request: each thread keeps its answers.
StatementText readStatementText(const QString &script, adodb::Engine engine)
{
    thread_local platform::TextMemo<StatementText> memos[2];
    return memos[engine == adodb::Engine::Postgres].Get(script, [&] { return readStatementTextOnce(script, engine); });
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

bool RunsAsOneTransaction(const QString &script, adodb::Engine engine)
{
    const StatementText text = readStatementText(script, engine);
    return !text.runsAsWritten && text.statements > 1;
}

QString OwnTransactionRefusalText(const QString &statement, const QString &tablesRefusal)
{
    static const QStringList control = {
        QStringLiteral("BEGIN"),   QStringLiteral("COMMIT"),    QStringLiteral("ROLLBACK"),
        QStringLiteral("END"),     QStringLiteral("ABORT"),     QStringLiteral("SAVEPOINT"),
        QStringLiteral("RELEASE"), QStringLiteral("START"),     QStringLiteral("PREPARE"),
        QStringLiteral("SET")};
    if (control.contains(statement))
        return QStringLiteral("您没有管理员权限,不能执行自行控制事务的语句(%1),没有执行任何语句").arg(statement);
    // Maintenance of the database writes the engine's own tables, as the engine refuses it.
    return QStringLiteral("%1 (%2)").arg(tablesRefusal, statement);
}

QString StoredSettingsRefusalText(const QString &statement)
{
    return QStringLiteral("您没有管理员权限,不能修改角色或数据库保存的设置(%1),没有执行任何语句").arg(statement);
}

QString OwnTransactionFailureText()
{
    return QStringLiteral("这段语句自行控制事务:出错之前已提交的修改保留在数据库中");
}

QString ReadOnlyRefusalText()
{
    return QStringLiteral("您的权限不允许修改");
}

void RunStatementUnit(CLocalDataService &service, const CSendData &request, const QString &text,
                      CGetData &reply, const std::function<void()> &run)
{
    const StatementText kind = readStatementText(text, service.Connection().GetEngine());
    const bool readOnly = IsFromReadOnlyWindow(request);
    const auto connection = service.Connection().GetConnection();
    if (readOnly && kind.runsAsWritten) {
        reply.Status = REPLY_FAILED;
        reply.Message = ReadOnlyRefusalText();
        return;
    }
    // A session without the design right runs every text as one unit, and maintains nothing:
    // what would not be one unit, or would do nothing, is refused before any of it runs.
    if ((kind.runsAsWritten || kind.maintains) && connection && connection->isRestricted()) {
        reply.Status = REPLY_FAILED;
        reply.Message = OwnTransactionRefusalText(kind.control, connection->accessPolicy()->refusal);
        return;
    }
    // Nor does it change what later sessions of a role start with: every restricted connection
    // of the server's roles, of any user, would run with it.
    if (!kind.storesSettings.isEmpty() && connection && connection->isRestricted()) {
        reply.Status = REPLY_FAILED;
        reply.Message = StoredSettingsRefusalText(kind.storesSettings);
        return;
    }
    if (!readOnly && (kind.runsAsWritten || kind.statements < 2)) {
        // One statement is all or nothing by itself; a text that controls its transactions
        // runs as written. Under the service's lock, so that it never runs inside another
        // request's transaction on the shared connection (and is never rolled back with it).
        const ConnectionUse use = service.Shared().Use();
        run();
        // What its statements committed before the failure stays: the reply says so.
        if (kind.runsAsWritten && reply.Status != 1)
            reply.Message += (reply.Message.isEmpty() ? QString() : QStringLiteral("\r\n"))
                + OwnTransactionFailureText();
        return;
    }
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
