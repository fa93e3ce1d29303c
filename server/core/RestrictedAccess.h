#pragma once
// The restriction of the connections that serve sessions without the design right: such a
// session can neither read password digests nor write users, departments, rights, designs or any
// other system table, by any SQL it sends, while the triggers designers stored still run as
// written (NoDesignRightPolicy). The engines enforce it (platform/db AccessPolicy):
// - SQLite: the connection's authorizer, over the same database file;
// - PostgreSQL: a login role of its own ("lumo_nodesign_" + the database) with every grant on the
//   user tables, read-only grants on the system tables, no grant on UserList.TheOption, no
//   temporary tables; triggers run through a SECURITY DEFINER function that needs this server's
//   ticket. The role's password is derived from the owner's connection string, so that every
//   server of the database arrives at the same one; the owner needs CREATEROLE.
#include "platform/db/AccessPolicy.h"

#include <QString>

#include <memory>

class CDbConnection;

class RestrictedAccess {
public:
    // Prepares the restriction with the owner's open connection; false with the error text.
    bool Prepare(CDbConnection &owner, const QString &ownerConnectionString, QString *error);
    // Withdraws this server's ticket (PostgreSQL); the role and its grants stay.
    void Withdraw(CDbConnection &owner);

    // The connection string of the restricted connections.
    QString ConnectionString() const { return m_connectionString; }
    std::shared_ptr<const adodb::AccessPolicy> Policy() const { return m_policy; }

private:
    bool preparePostgres(CDbConnection &owner, const QString &ownerConnectionString,
                         adodb::AccessPolicy &policy, QString *error);

    QString m_connectionString;
    std::shared_ptr<const adodb::AccessPolicy> m_policy;
};
