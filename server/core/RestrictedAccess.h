#pragma once
// The restriction of the connections that serve sessions without the design right: such a
// session can neither read password digests nor write users, departments, rights, designs or any
// other system table, by any SQL it sends, while the triggers designers stored still run as
// written (NoDesignRightPolicy). The engines enforce it (platform/db AccessPolicy):
// - SQLite: the connection's authorizer, over the same database file;
// - PostgreSQL: a role of its own ("lumo_nodesign_" + the database, which does not log in) with
//   every grant on the user tables, read-only grants on the system tables, no grant on
//   UserList.TheOption, no temporary tables; each pooled restricted connection logs in as a
//   member role of its own, so that it can signal (cancel, terminate) no other session's backend.
//   Views check their invoker's rights, and relations and functions that reach a system table
//   with their owner's rights are not granted (SecureGrants, SecureGrantsFunction.h), inside the
//   transaction that changed the schema and after every request that did.
//   Triggers run through a SECURITY DEFINER function that needs this server's ticket. The login
//   roles' passwords are derived from the owner's connection string, so that every server of the
//   database arrives at the same ones; the owner needs CREATEROLE. The roles start each run without
//   stored settings (ALTER ROLE ... SET), which would be every later session's defaults.
#include "platform/db/AccessPolicy.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class CDbConnection;
namespace adodb {
class AdoConnection;
}

class RestrictedAccess {
public:
    // Prepares the restriction of a server's restricted connections with the owner's open
    // connection; home: the server's home folder, which tells its login roles from another
    // server's. False with the error text.
    bool Prepare(CDbConnection &owner, const QString &ownerConnectionString, const QString &home,
                 int connections, QString *error);
    // Brings the restricted role's grants up to the relations a request of the owner's may have
    // made (PostgreSQL): a view is granted once it checks its invoker's rights, and nothing that
    // reaches a system table with the owner's rights is granted. Nothing on SQLite. Unless always,
    // nothing either while no connection of the process changed the schema since the last time
    // (adodb::SchemaChanges): a relation made elsewhere is granted nothing until then, or until
    // the next login, which brings the grants up always.
    void SecureGrants(CDbConnection &owner, bool always = false) const;
    // The same inside the owner's transaction that changed the schema, just before its commit
    // (AdoConnection::setBeforeSchemaCommit): the change and its grants commit together, and no
    // other session ever sees the one without the other. Throws DbError.
    void SecureGrantsBeforeCommit(adodb::AdoConnection &owner) const;
    // Withdraws this server's ticket (PostgreSQL); the role and its grants stay.
    void Withdraw(CDbConnection &owner);

    // The connection string of the restricted connection index (0 up to connections - 1).
    QString ConnectionString(int index) const { return m_connectionStrings.value(index); }
    std::shared_ptr<const adodb::AccessPolicy> Policy() const { return m_policy; }

private:
    bool preparePostgres(CDbConnection &owner, const QString &ownerConnectionString,
                         const QString &home, adodb::AccessPolicy &policy, QString *error);

    QStringList m_connectionStrings;
    std::shared_ptr<const adodb::AccessPolicy> m_policy;
    // The state of the schema SecureGrants last brought the grants up to (from any worker).
    mutable std::mutex m_markLock;
    mutable QString m_seenMark;
    mutable quint64 m_seenChanges = 0; // adodb::SchemaChanges() when m_seenMark was taken
};
