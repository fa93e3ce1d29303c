#pragma once
// The "SQL Server" engine: a PostgreSQL server through libpq.
#include "platform/db/DbDriver.h"

#include <QHash>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef struct pg_cancel PGcancel;

namespace adodb {

class PgDriver : public DbDriver {
public:
    PgDriver() = default;
    ~PgDriver() override;
    Engine engine() const override { return Engine::Postgres; }
    QString sourceName() const override { return QStringLiteral("Lumo PostgreSQL provider"); }
    void open(const ConnectionParams &params, const QString &baseDir, int timeoutSeconds) override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }
    void interrupt() override;
    QueryResult exec(const QString &sql, const QList<QVariant> &params = {}) override;
    void execAsync(const QString &sql) override;
    QString placeholder(int index) const override { return QStringLiteral("$%1").arg(index); }
    QString changeStamp() override;
    // The password in the form the server keeps (its password_encryption), so that a statement
    // that sets a role's password never holds the password itself.
    QString encryptedPassword(const QString &role, const QString &password);

private:
    struct ColumnInfo {
        QString name;
        QString typeName; // domain names kept (yesno)
        int typmod = -1;
        bool notNull = false;
        bool identity = false;
        bool key = false;
    };
    struct TableInfo {
        QString name;
        QHash<int, ColumnInfo> columns; // by attnum
        QStringList key;
    };
    const TableInfo &tableInfo(unsigned oid);
    void drainAsync();
    [[noreturn]] void fail(PGresult *result);
    QueryResult convert(PGresult *result, const QString &sql);

    PGconn *m_conn = nullptr;
    // Made at open: asking the server to cancel needs no use of the connection itself.
    PGcancel *m_cancel = nullptr;
    bool m_asyncPending = false;
    QHash<unsigned, TableInfo> m_tables;
};

} // namespace adodb
