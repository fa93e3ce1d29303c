#pragma once
// The owner's function that keeps what the restricted role (sessions without the design right)
// may use to what gives it no more than its own grants, whatever designers made (PostgreSQL):
// - the role and its login roles belong to no other role and hold no power to make roles or
//   databases; the system tables are granted to it for reading only (UserList without its
//   digests), and to PUBLIC not at all;
// - every view the owner owns checks its invoker's rights (security_invoker), also after a
//   `create or replace view` dropped the option;
// - a function of the owner's that runs with other rights than its invoker's (SECURITY DEFINER,
//   or an aggregate with such a support function) is executable by nobody but its owner; every
//   other is executable by the role;
// - a relation that reaches a system table with other rights than the invoker's is granted
//   nothing: a view of another owner, a materialized view, a rule's action, a parent (inheritance
//   or partitioned) of such a relation, a table whose writes cascade into one by a foreign key, a
//   table whose trigger runs a function with its owner's rights, and a materialized view or a
//   view of another owner that calls a function the catalogue cannot see into (one of the
//   database's own, or the engine's that run a text of SQL); every other relation of the schema
//   is granted select, insert, update and delete.
// Each change is tried on its own: one that fails (a relation of another role) is reported and
// stops none of the others. Returns the mark of the catalogue as it leaves it, then a line per
// failure; unchanged since p_seen (the mark of the last call), it does nothing.
#include <QString>
#include <QStringList>

QString SecureGrantsFunctionSql(const QString &function, const QString &schema, const QString &role,
                                const QStringList &systemTables);
