/*
 * Runs the program's SQL on one connection and turns each DbError it catches into a false or 0
 * result plus a kept error text. The execute methods follow one pattern: refuse a closed
 * connection, arm a guard that clears m_strLastSql on return, record the statement, then call the
 * driver. ReportComError joins that statement with the error, so it has to run while the guard is
 * still alive. The error slot is shared, so record sets on the connection can reach the same text.
 */
#include "data/CDbConnection.h"

#include "data/ConnectUdl.h"
#include "data/TakeNextStatement.h"
#include "platform/db/ConnectionString.h"
#include "foundation/DebugText.h"
#include "foundation/ProcessFacts.h"
#include "foundation/SafeLiteral.h"

#include <QRegularExpression>

#include <algorithm>

using adodb::DbError;

QString FormatDbErrorText(const DbError &error, const QString &sql)
{
    // The program's own refusal of a designer's value for its place is told as it is, as the
    // refusals of the filling are.
    if (IsRefusalText(error.description()))
        return error.description();
    // quint32 makes a signed code such as -2147217900 print as 80040e14. The four texts go in
    // through one arg() call, so a "%1" inside the SQL is not taken for a marker.
    return QStringLiteral("CADORecordset Error\n\tCode = %1\n\tCode meaning = %2\n\tSource = "
                          "%3\n\tDescription = %4\n\tSQL=%5")
        .arg(quint32(error.code()), 8, 16, QLatin1Char('0'))
        .arg(adodb::HResultMessage(error.code()), error.source(), error.description(), sql);
}

CDbConnection::CDbConnection() : m_pConnection(std::make_shared<adodb::AdoConnection>()) {}

CDbConnection::~CDbConnection()
{
    Close();
}

void CDbConnection::ReportComError(const DbError &error)
{
    m_pLastError->Set(FormatDbErrorText(error, m_strLastSql));
    m_hrLastError = error.code();
}

bool CDbConnection::Open(const QString &connectionString, const QString &userId,
                         const QString &password)
{
    if (IsOpen())
        Close();
    // Kept before the attempt, so even after a failure an Open with an empty string tries this one
    // again.
    if (!connectionString.isEmpty())
        m_strConnectionString = connectionString;
    // Open("A", "u") connects with "A;User ID=u" but m_strConnectionString stays "A", so the
    // credentials are not remembered.
    QString effective = m_strConnectionString;
    if (!userId.isEmpty())
        effective += QStringLiteral(";User ID=") + userId;
    if (!password.isEmpty())
        effective += QStringLiteral(";Password=") + password;
    try {
        m_pConnection->open(effective, g_process.ProgramDir);
        return true;
    } catch (const DbError &error) {
        ReportComError(error);
    }
    // The debug window never sees a password.
    SendDebugText(QStringLiteral("连接失败:") + adodb::MaskConnectionString(m_strConnectionString));
    return false;
}

bool CDbConnection::OpenStored()
{
    const QString stored = ReadConnectUdl();
    // No stored string gives false without an error text.
    if (stored.isEmpty())
        return false;
    return Open(stored);
}

bool CDbConnection::IsOpen() const
{
    return m_pConnection && m_pConnection->state() != adodb::adStateClosed;
}

adodb::Engine CDbConnection::GetEngine() const
{
    return m_pConnection ? m_pConnection->engine() : adodb::Engine::None;
}

void CDbConnection::Close()
{
    if (IsOpen())
        m_pConnection->close();
}

void CDbConnection::SetConnectionTimeout(int seconds)
{
    m_pConnection->setConnectionTimeout(seconds);
}

// The transaction calls capture their failures instead of raising them: an exception would end
// the program in callers that bracket work on a connection that failed to open.
int CDbConnection::BeginTrans()
{
    try {
        return m_pConnection->beginTrans();
    } catch (const DbError &error) {
        ReportComError(error);
        return 0;
    }
}

bool CDbConnection::CommitTrans()
{
    try {
        m_pConnection->commitTrans();
        return true;
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
}

bool CDbConnection::RollbackTrans()
{
    try {
        m_pConnection->rollbackTrans();
        return true;
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
}

bool CDbConnection::Execute(const QString &script)
{
    return Execute(script, nullptr);
}

bool CDbConnection::Execute(const QString &script, qint64 *affected)
{
    if (affected)
        *affected = 0;
    if (!IsOpen())
        return false;
    QString rest = script;
    // Only spaces are removed for this test, on a copy, so rest keeps its text. A blank script
    // counts as success.
    if (QString(rest).remove(QLatin1Char(' ')).isEmpty())
        return true;
    // Declared outside the try, so m_strLastSql is still filled when the catch block reports it.
    const auto ended = forgetStatement();
    try {
        while (!rest.isEmpty()) {
            // TakeNextStatement cuts the statement off rest, which is what ends the loop. The
            // first failure stops it, and statements already run are not undone here.
            const QString statement = TakeNextStatement(rest, m_pConnection->engine());
            // A script that ends in "go" or comment tokens leaves an empty statement.
            if (statement.isEmpty())
                continue;
            m_strLastSql = statement;
            const adodb::QueryResult result = m_pConnection->execute(statement);
            // Counts of 0 or below add nothing: 3, -1 and 2 give 5.
            if (affected && result.affected > 0)
                *affected += result.affected;
        }
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}

bool CDbConnection::ExecuteStored(const QString &script)
{
    // The destructor takes the rights back on every way out of the method, an exception included.
    struct Elevation {
        adodb::AdoConnection &connection;
        ~Elevation() { connection.setElevated(false); }
    } elevation{*m_pConnection};
    m_pConnection->setElevated(true);
    return Execute(script);
}

bool CDbConnection::ExecuteDesigned(const QList<BoundText> &script, bool stored, qint64 *changedRows)
{
    if (changedRows)
        *changedRows = -1;
    if (!IsOpen())
        return false;
    struct Elevation {
        adodb::AdoConnection &connection;
        bool on;
        ~Elevation()
        {
            // Without stored nothing was raised, so the connection's setting is left as it was.
            if (on)
                connection.setElevated(false);
        }
    } elevation{*m_pConnection, stored};
    if (stored)
        m_pConnection->setElevated(true);
    const auto ended = forgetStatement();
    try {
        // Only the first word is looked at, in any case; a statement that opens with something
        // else runs but is not counted.
        static const QRegularExpression changesRows(QStringLiteral("^\\s*(insert|update|delete|replace)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        for (const BoundText &statement : script) {
            m_strLastSql = statement.text;
            const adodb::QueryResult result = m_pConnection->executeDesigned(statement.text, statement.values);
            // -1 means no changing statement yet. A select leaves -1, an update of 3 rows gives 3,
            // and a delete of none keeps 3; a lone update that matches nothing gives 0.
            if (changedRows && changesRows.match(statement.text).hasMatch())
                *changedRows = std::max<qint64>(*changedRows, 0) + std::max<qint64>(result.affected, 0);
        }
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}

bool CDbConnection::ExecuteAsync(const QString &statement)
{
    if (!IsOpen())
        return false;
    if (QString(statement).remove(QLatin1Char(' ')).isEmpty())
        return true;
    const auto ended = forgetStatement();
    m_strLastSql = statement;
    // Only a failure thrown by the call that starts the statement is captured here.
    try {
        m_pConnection->executeAsync(statement);
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}

bool CDbConnection::ExecuteOne(const QString &statement, qint64 *affected)
{
    return ExecuteOne(BoundText{statement, {}}, affected);
}

bool CDbConnection::ExecuteOne(const BoundText &bound, qint64 *affected)
{
    const QString &statement = bound.text;
    if (affected)
        *affected = 0;
    if (!IsOpen())
        return false;
    const auto ended = forgetStatement();
    m_strLastSql = statement;
    try {
        const adodb::QueryResult result = m_pConnection->executeOne(statement, bound.values);
        // Assigned, not added, as just one statement runs; 0 stays when the driver gives no
        // positive count.
        if (affected && result.affected > 0)
            *affected = result.affected;
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}
