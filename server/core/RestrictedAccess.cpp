#include "server/core/RestrictedAccess.h"

#include "admin/core/ConnStringValue.h"
#include "data/CDbConnection.h"
#include "data/NoDesignRightAccess.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgDriver.h"
#include "server/core/SecureGrantsFunction.h"
#include "server/core/ServerLog.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSysInfo>

using adodb::AccessPolicy;
using adodb::AdoConnection;
using adodb::DbError;
using adodb::QueryResult;

namespace {

const QString kTrustedFunction = QStringLiteral("lumo_gate.run_stored");
const QString kTrustedBoundFunction = QStringLiteral("lumo_gate.run_stored_values");

QString quoted(const QString &name)
{
    return adodb::DbDriver::quoteIdentifier(name);
}

QString literal(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

// The name cut to PostgreSQL's 63 bytes, keeping the suffix whole.
QString roleNameWith(const QString &stem, const QString &suffix)
{
    QString name = stem;
    while ((name + suffix).toUtf8().size() > 63)
        name.chop(1);
    return name + suffix;
}

// The role that holds the grants of the database's sessions without the design right; it does
// not log in.
QString roleName(const QString &database)
{
    return roleNameWith(QStringLiteral("lumo_nodesign_") + database.toLower(), QString());
}

// The login role of one pooled restricted connection of one server: a member of the shared
// role, with its grants, and the only one that logs in as itself. PostgreSQL lets a role signal
// (cancel, terminate) only the backends of roles whose rights it has, so no restricted
// connection can end another's work. The server's mark keeps two servers of one database apart
// and stays the same across the restarts of one server, so the roles are made once.
QString memberRoleName(const QString &shared, const QString &serverMark, int index)
{
    return roleNameWith(shared, QStringLiteral("_%1_%2").arg(serverMark).arg(index));
}

// A server's mark: its host and home folder, which no two servers share.
QString serverMark(const QString &home)
{
    const QByteArray seed = (QSysInfo::machineHostName() + u'\n' + home).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(8));
}

// The same for every server that holds the owner's connection string, and no use without it.
QString rolePassword(const adodb::ConnectionParams &owner, const QString &role)
{
    const QByteArray seed = QStringLiteral("lumo-nodesign\n%1\n%2\n%3\n%4\n%5")
                                .arg(owner.host, owner.user, owner.password, owner.database, role)
                                .toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
}

// Sets one of this database's restricted login roles back to its password and to no stored
// settings, on a connection of the owner's own (the caller's connection is the restricted one,
// and the owner's first connection serves another worker). Nothing for a role that is no member
// of the shared role. A failure leaves the login to fail with the engine's reason.
void restoreLoginRole(const QString &ownerConnectionString, const adodb::ConnectionParams &params,
                      const QString &shared, const QString &member)
{
    try {
        AdoConnection owner;
        owner.open(ownerConnectionString);
        const auto run = [&owner](const QString &sql, const QList<QVariant> &values = {}) {
            return owner.executeBound(sql, values);
        };
        if (run(QStringLiteral("select 1 from pg_auth_members where roleid = to_regrole($1) and member = to_regrole($2)"),
                {shared, member})
                .rows.isEmpty())
            return;
        auto *driver = dynamic_cast<adodb::PgDriver *>(owner.driver());
        run(QStringLiteral("alter role %1 with password '%2'")
                .arg(quoted(member), driver->encryptedPassword(member, rolePassword(params, member))));
        run(QStringLiteral("alter role %1 reset all").arg(quoted(member)));
        run(QStringLiteral("alter role %1 in database %2 reset all").arg(quoted(member), quoted(params.database)));
    } catch (const DbError &) {
    }
}

const QString kSecureGrantsFunction = QStringLiteral("lumo_gate.secure_grants");

// The mark secure_grants returns, its failures (the lines after the mark) written to the log.
QString logFailures(const QString &answer)
{
    QStringList lines = answer.split(u'\n');
    const QString mark = lines.takeFirst();
    for (const QString &failure : std::as_const(lines))
        LogServerText(QStringLiteral("error: a grant of sessions without the design right failed: ") + failure);
    return mark;
}

QString randomTicket()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

bool RestrictedAccess::Prepare(CDbConnection &owner, const QString &ownerConnectionString,
                               const QString &home, int connections, QString *error)
{
    auto policy = std::make_shared<AccessPolicy>(NoDesignRightPolicy());
    m_connectionStrings = QStringList(qMax(connections, 1), ownerConnectionString);
    const auto connection = owner.GetConnection();
    if (connection && connection->engine() == adodb::Engine::Postgres
        && !preparePostgres(owner, ownerConnectionString, home, *policy, error))
        return false;
    m_policy = policy;
    return true;
}

bool RestrictedAccess::preparePostgres(CDbConnection &owner, const QString &ownerConnectionString,
                                       const QString &home, AccessPolicy &policy, QString *error)
{
    AdoConnection &db = *owner.GetConnection();
    const adodb::ConnectionParams params = adodb::ParseConnectionString(ownerConnectionString);
    const QString role = roleName(params.database);
    const QString mark = serverMark(home);
    const QString ticket = randomTicket();
    auto *driver = dynamic_cast<adodb::PgDriver *>(db.driver());
    try {
        db.beginTrans();
        const auto run = [&db](const QString &sql, const QList<QVariant> &values = {}) {
            return db.executeBound(sql, values);
        };
        // Servers that start together take turns: grants of one role at once collide.
        run(QStringLiteral("select pg_advisory_xact_lock(hashtext('lumo nodesign role'))"));
        const QString schema = run(QStringLiteral("select current_schema()")).rows.value(0).value(0).toString();
        const QString r = quoted(role);
        // A role's stored settings (ALTER ROLE ... SET, also in this database) would be the
        // defaults of every later session of it, of any user: the roles start without any.
        const auto makeRole = [&run, &params](const QString &name) {
            if (run(QStringLiteral("select 1 from pg_roles where rolname = $1"), {name}).rows.isEmpty())
                run(QStringLiteral("create role %1").arg(quoted(name)));
            run(QStringLiteral("alter role %1 reset all").arg(quoted(name)));
            run(QStringLiteral("alter role %1 in database %2 reset all").arg(quoted(name), quoted(params.database)));
        };
        makeRole(role);
        // Only a superuser may name SUPERUSER, REPLICATION or BYPASSRLS, even to take them away;
        // an owner with CREATEROLE alone cannot give them, and it cannot alter a role that has them.
        const bool ownerIsSuperuser
            = run(QStringLiteral("select count(*) from pg_roles where rolname = current_user and rolsuper"))
                  .rows.value(0).value(0).toInt() == 1;
        const QString noPowers = QStringLiteral(" nocreatedb nocreaterole")
            + (ownerIsSuperuser ? QStringLiteral(" nosuperuser noreplication nobypassrls") : QString());
        run(QStringLiteral("alter role %1 with nologin%2 password null").arg(r, noPowers));
        for (int i = 0; i < m_connectionStrings.size(); ++i) {
            const QString member = memberRoleName(role, mark, i + 1);
            const QString password = rolePassword(params, member);
            makeRole(member);
            run(QStringLiteral("alter role %1 with login inherit%2 password '%3'")
                    .arg(quoted(member), noPowers, driver->encryptedPassword(member, password)));
            if (run(QStringLiteral("select 1 from pg_auth_members where roleid = to_regrole($1) "
                                   "and member = to_regrole($2)"),
                    {role, member})
                    .rows.isEmpty())
                run(QStringLiteral("grant %1 to %2").arg(r, quoted(member)));
            m_connectionStrings[i] = SetConnStringValue(
                SetConnStringValue(ownerConnectionString, QStringLiteral("User ID"), member),
                QStringLiteral("Password"), password);
        }
        run(QStringLiteral("grant connect on database %1 to %2").arg(quoted(params.database), r));
        // Temporary tables of one session would hide the real tables from the next session that
        // the same connection serves; new objects in the schema are the owner's alone.
        run(QStringLiteral("revoke temporary on database %1 from public").arg(quoted(params.database)));
        run(QStringLiteral("revoke create on schema %1 from public").arg(quoted(schema)));
        run(QStringLiteral("grant usage on schema %1 to %2").arg(quoted(schema), r));
        run(QStringLiteral("grant usage, select on all sequences in schema %1 to %2").arg(quoted(schema), r));
        // A view or rule works with its owner's rights: a new relation is granted only by
        // SecureGrants, which first makes the views check the invoker's rights (earlier servers
        // granted every new one at once).
        run(QStringLiteral("alter default privileges in schema %1 revoke select, insert, update, delete "
                           "on tables from %2").arg(quoted(schema), r));
        run(QStringLiteral("alter default privileges in schema %1 grant usage, select on sequences to %2")
                .arg(quoted(schema), r));
        for (const QString &table : policy.protectedTables) {
            const QueryResult found = run(QStringLiteral("select to_regclass($1)::text"),
                                          {quoted(schema) + u'.' + quoted(table)});
            if (found.rows.isEmpty() || adodb::IsDbEmptyOrNull(found.rows.first().value(0)))
                continue;
            const QString name = quoted(schema) + u'.' + quoted(table);
            run(QStringLiteral("revoke all on %1 from %2").arg(name, r));
            if (table != QLatin1String("userlist")) {
                run(QStringLiteral("grant select on %1 to %2").arg(name, r));
                continue;
            }
            QStringList columns;
            const QueryResult readable = run(
                QStringLiteral("select attname from pg_attribute where attrelid = to_regclass($1) "
                               "and attnum > 0 and not attisdropped and attname <> 'theoption'"),
                {name});
            for (const adodb::Row &row : readable.rows)
                columns.append(quoted(row.value(0).toString()));
            if (!columns.isEmpty())
                run(QStringLiteral("grant select (%1) on %2 to %3").arg(columns.join(u','), name, r));
        }
        run(QStringLiteral("create schema if not exists lumo_gate"));
        run(QStringLiteral("revoke all on schema lumo_gate from public"));
        run(QStringLiteral("grant usage on schema lumo_gate to %1").arg(r));
        run(QStringLiteral("create table if not exists lumo_gate.tickets (ticket text primary key, "
                           "made timestamp default now())"));
        run(QStringLiteral("revoke all on lumo_gate.tickets from public"));
        run(QStringLiteral(
                "create or replace function %1(p_script text, p_ticket text) returns void "
                "language plpgsql security definer set search_path = %2, pg_temp "
                "set standard_conforming_strings = on as $body$ "
                "begin "
                "if not exists (select 1 from lumo_gate.tickets where ticket = p_ticket) then "
                "raise exception 'not a stored script of this system' using errcode = '42501'; "
                "end if; "
                "execute p_script; "
                "end $body$")
                .arg(kTrustedFunction, quoted(schema)));
        run(QStringLiteral("revoke all on function %1(text, text) from public").arg(kTrustedFunction));
        run(QStringLiteral("grant execute on function %1(text, text) to %2").arg(kTrustedFunction, r));
        // A stored script with values: its pieces of code and, between them, its values, each put
        // in by quote_literal (whose form no setting changes) and cast to its type; a value's
        // blanks and brackets keep it apart from the code around it.
        run(QStringLiteral(
                "create or replace function %1(p_parts jsonb, p_ticket text) returns void "
                "language plpgsql security definer set search_path = %2, pg_temp "
                "set standard_conforming_strings = on as $body$ "
                "declare s text := ''; part jsonb; n int := 0; t text; "
                "begin "
                "if not exists (select 1 from lumo_gate.tickets where ticket = p_ticket) then "
                "raise exception 'not a stored script of this system' using errcode = '42501'; "
                "end if; "
                "for part in select e from jsonb_array_elements(p_parts) with ordinality as a(e, i) order by i loop "
                "if n % 2 = 0 then s := s || (part #>> '{}'); "
                "else "
                "t := coalesce(part ->> 't', ''); "
                "if t not in ('', 'int4', 'int8', 'float8', 'numeric', 'bool', 'timestamp') then "
                "raise exception 'not a value type of this system'; "
                "end if; "
                "s := s || ' (' || coalesce(quote_literal(part ->> 'v'), 'NULL') "
                "|| case when t = '' then '' else '::' || t end || ') '; "
                "end if; "
                "n := n + 1; "
                "end loop; "
                "execute s; "
                "end $body$")
                .arg(kTrustedBoundFunction, quoted(schema)));
        run(QStringLiteral("revoke all on function %1(jsonb, text) from public").arg(kTrustedBoundFunction));
        run(QStringLiteral("grant execute on function %1(jsonb, text) to %2").arg(kTrustedBoundFunction, r));
        run(QStringLiteral("drop function if exists %1()").arg(kSecureGrantsFunction));
        run(SecureGrantsFunctionSql(kSecureGrantsFunction, schema, role, policy.protectedTables));
        run(QStringLiteral("revoke all on function %1(text) from public").arg(kSecureGrantsFunction));
        logFailures(run(QStringLiteral("select %1(null)").arg(kSecureGrantsFunction)).rows.value(0).value(0).toString());
        run(QStringLiteral("insert into lumo_gate.tickets(ticket) values ($1)"), {ticket});
        db.commitTrans();
    } catch (const DbError &e) {
        if (db.transactionLevel() > 0) {
            try {
                db.rollbackTrans();
            } catch (const DbError &) {
            }
        }
        *error = QStringLiteral("cannot prepare the role of sessions without the design right "
                                "(the connection's user needs CREATEROLE and to own the tables): ")
            + e.description();
        return false;
    }
    policy.trustedFunction = kTrustedFunction;
    policy.trustedBoundFunction = kTrustedBoundFunction;
    policy.trustedTicket = ticket;
    policy.restoreLoginRole = [ownerConnectionString, params, shared = role](const QString &member) {
        restoreLoginRole(ownerConnectionString, params, shared, member);
    };
    return true;
}

void RestrictedAccess::SecureGrants(CDbConnection &owner, bool always) const
{
    const auto connection = owner.GetConnection();
    if (!m_policy || m_policy->trustedTicket.isEmpty() || !connection || !connection->isOpen())
        return;
    // Taken before the look: a change made meanwhile brings the grants up next time.
    const quint64 changes = adodb::SchemaChanges();
    QString seen;
    {
        std::lock_guard<std::mutex> locker(m_markLock);
        if (!always && !m_seenMark.isEmpty() && changes == m_seenChanges)
            return;
        seen = m_seenMark;
    }
    try {
        const QString mark = logFailures(
            connection->executeBound(QStringLiteral("select %1($1)").arg(kSecureGrantsFunction),
                                     {seen.isEmpty() ? QVariant() : QVariant(seen)})
                .rows.value(0).value(0).toString());
        std::lock_guard<std::mutex> locker(m_markLock);
        m_seenMark = mark;
        m_seenChanges = changes;
    } catch (const DbError &error) {
        // The next request tries again; a relation it could not judge stays without grants.
        LogServerText(QStringLiteral("error: the grants of sessions without the design right were not brought up "
                                     "to the schema: ") + error.description());
    }
}

void RestrictedAccess::SecureGrantsBeforeCommit(AdoConnection &owner) const
{
    if (!m_policy || m_policy->trustedTicket.isEmpty())
        return;
    // A failure is thrown: the transaction, and the change with it, rolls back. The mark holds
    // once it commits; rolled back, the catalogue no longer matches it and the next call works.
    const quint64 changes = adodb::SchemaChanges();
    const QString mark = logFailures(owner.executeBound(QStringLiteral("select %1(null)").arg(kSecureGrantsFunction), {})
                                         .rows.value(0).value(0).toString());
    std::lock_guard<std::mutex> locker(m_markLock);
    m_seenMark = mark;
    m_seenChanges = changes;
}

void RestrictedAccess::Withdraw(CDbConnection &owner)
{
    const auto connection = owner.GetConnection();
    if (!m_policy || m_policy->trustedTicket.isEmpty() || !connection || !connection->isOpen())
        return;
    try {
        connection->executeBound(QStringLiteral("delete from lumo_gate.tickets where ticket = $1"),
                                 {m_policy->trustedTicket});
    } catch (const DbError &) {
    }
}
