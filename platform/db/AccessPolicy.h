#pragma once
// What a connection that serves sessions without the design right lets statements do, enforced by
// the engine itself rather than by reading the statement text.
//
// SQLite: the connection's authorizer refuses, at the preparation of every statement (also those
// that views, triggers or several statements of one text bring in), any write, drop, alteration
// or index of a protected table, any read of a hidden column, temporary objects and triggers (they
// would outlive the request on a connection other sessions share), attaching files (also
// VACUUM INTO) and every pragma but those that only describe the schema or the data version.
//
// PostgreSQL: the connection logs in as a role that lacks those grants. Scripts that designers
// stored (triggers) run with the owner's rights through trustedFunction, a SECURITY DEFINER
// function that runs its text only with a ticket the server keeps to itself; the ticket travels
// as a bound parameter, so no other session can read it from the statement texts it may see. A
// stored script with values goes to trustedBoundFunction as its pieces of code and its values; the
// engine puts each value in as a literal of its own quoting, typed where the value has a type.
#include <QList>
#include <QPair>
#include <functional>
#include <QString>
#include <QStringList>

namespace adodb {

struct AccessPolicy {
    QStringList protectedTables;                 // lower case
    QList<QPair<QString, QString>> hiddenColumns; // lower case (table, column)
    QString refusal;                              // a refused read or write of a protected table
    QString maintenanceRefusal;                   // a refused pragma, attachment, analysis or reindex
    QString tableRefusal;                         // PostgreSQL: a table or view the role has no grant on
    QString otherRefusal;                         // any other refused statement (the schema, sequences)
    QString trustedFunction;                      // PostgreSQL: schema-qualified name
    QString trustedBoundFunction;                 // the same for a script with values
    QString trustedTicket;
    // PostgreSQL: sets a login role's password and stored settings back to the server's, with
    // the owner's rights; called before a restricted connection logs in again.
    std::function<void(const QString &role)> restoreLoginRole;
};

// The description of a statement the engine refused for want of rights: the refusal text that
// fits what the engine names (detail: the authorizer's action or PostgreSQL's message), then the
// detail in parentheses. A detail that names a protected table or a hidden column gets
// `refusal`; a pragma, attachment, analysis or reindex `maintenanceRefusal`; PostgreSQL's denied
// table or view `tableRefusal`; anything else (a table, view, rule or trigger made, changed or
// dropped, a sequence set) gets `otherRefusal`. A text the policy leaves empty falls to the next.
QString RefusalText(const AccessPolicy &policy, const QString &detail);

} // namespace adodb
