#pragma once
// One database connection of the program: opens a connection string (or the one stored in
// connect.udl), runs scripts of statements without rows, brackets work in transactions, and turns
// every database failure into the connection's error text, which the record sets opened on it
// share.
#include "data/DbErrorSlot.h"
#include "foundation/SafeLiteral.h"
#include "platform/db/AdoConnection.h"

#include <QScopeGuard>
#include <QString>

#include <memory>

class CDbConnection {
public:
    CDbConnection();
    ~CDbConnection();
    CDbConnection(const CDbConnection &) = delete;
    CDbConnection &operator=(const CDbConnection &) = delete;

    // An empty connection string reopens the stored one. User and password, when given, are
    // added to the string for this open only.
    bool Open(const QString &connectionString, const QString &userId = {},
              const QString &password = {});
    bool OpenStored();
    bool IsOpen() const;
    // The engine the connection is open on; None when it is closed.
    adodb::Engine GetEngine() const;
    void Close();
    void SetConnectionTimeout(int seconds);

    // The nesting level; 0 when no transaction could be started (the error is captured).
    int BeginTrans();
    // False when the engine refused (the error is captured): a refused commit leaves nothing of
    // the transaction behind.
    bool CommitTrans();
    bool RollbackTrans();

    bool Execute(const QString &script);
    // The same, adding up in *affected the rows the script's statements changed.
    bool Execute(const QString &script, qint64 *affected);
    // Executes a script that a designer stored (a trigger): with the owner's full rights also on a
    // connection restricted for sessions without the design right.
    bool ExecuteStored(const QString &script);
    bool ExecuteAsync(const QString &statement);
    // Runs one statement the system's own code built (AdoConnection::executeOne), adding up in
    // *affected the rows it changed; a text of several fails before any of it runs.
    // Its values bound to its placeholders.
    bool ExecuteOne(const QString &statement, qint64 *affected = nullptr);
    bool ExecuteOne(const BoundText &statement, qint64 *affected = nullptr);
    // Runs a designer's statements with their values bound (BindScript); with stored, with the
    // owner's rights as ExecuteStored does. *changedRows (when given): the rows its INSERT,
    // UPDATE and DELETE statements changed, -1 when it holds none.
    bool ExecuteDesigned(const QList<BoundText> &script, bool stored = false, qint64 *changedRows = nullptr);

    // The connection, shared with the recordsets opened on it.
    std::shared_ptr<adodb::AdoConnection> GetConnection() const { return m_pConnection; }
    QString GetConnectionString() const { return m_strConnectionString; }
    // The last error of the connection or of a record set opened on it.
    QString GetLastError() const { return m_pLastError->Get(); }
    void SetLastError(const QString &text) { m_pLastError->Set(text); }
    void ClearLastError() { m_pLastError->Clear(); }
    std::shared_ptr<DbErrorSlot> LastErrorSlot() const { return m_pLastError; }
    adodb::HRESULT GetLastErrorCode() const { return m_hrLastError; }
    // The statement running now; empty between statements, so that an error of another kind
    // (a transaction's end) never names a statement of an earlier request.
    QString GetLastStatement() const { return m_strLastSql; }

    // Formats the error and keeps it as the connection's last error.
    void ReportComError(const adodb::DbError &error);

private:
    // Forgets the running statement when it goes: a later error of another kind (a transaction's
    // end, another request's bound statement) names none.
    auto forgetStatement()
    {
        return qScopeGuard([this] { m_strLastSql.clear(); });
    }

    std::shared_ptr<adodb::AdoConnection> m_pConnection;
    QString m_strLastSql;
    QString m_strConnectionString;
    std::shared_ptr<DbErrorSlot> m_pLastError = std::make_shared<DbErrorSlot>();
    adodb::HRESULT m_hrLastError = 0;
};

// The error text of both wrappers for a captured database error and the statement it concerns;
// the program's refusal of a designer's value (IsRefusalText) as it is.
QString FormatDbErrorText(const adodb::DbError &error, const QString &sql);
