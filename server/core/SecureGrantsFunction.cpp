/*
 * Builds the text of a create or replace function statement for a PL/pgSQL function that brings a
 * role's grants into line with the catalogue; nothing is run here. SecureGrantsFunctionSql takes
 * the template kBody and puts the shared fragments and its arguments into it. The fragments depend
 * on names in the template: kMark and kMembers read its variables s, g and ro, and kInvoker reads
 * a pg_class row under the alias e, so these names must change together. The finished function
 * compares a mark of the catalogue first, then works from memberships to relations, and returns a
 * new mark with its failures.
 */
#include "server/core/SecureGrantsFunction.h"

#include "foundation/SafeLiteral.h"

namespace {

// The role's login roles: its members, but the owner itself and a role that administers it
// (PostgreSQL 16 makes the role's creator such a member).
const char *const kMembers =
    "(select m.member from pg_auth_members m where m.roleid = ro and not m.admin_option"
    " and m.member <> (select oid from pg_roles where rolname = current_user))";

// The state of what the function reads, as one text: the relations and functions of the schema
// and of lumo_gate, the rules, inheritance, triggers and foreign keys of the database, and the
// memberships and powers of the role's members. Any change the function could answer moves it.
const char *const kMark = R"(
    (select count(*) || ':' || coalesce(sum(xmin::text::bigint), 0) from pg_class where relnamespace in (s, g))
    || ':' || (select count(*) || ':' || coalesce(sum(xmin::text::bigint), 0) from pg_rewrite)
    || ':' || (select count(*) || ':' || coalesce(sum(xmin::text::bigint), 0) from pg_proc where pronamespace in (s, g))
    || ':' || (select count(*) || ':' || coalesce(sum(xmin::text::bigint), 0) from pg_inherits)
    || ':' || (select count(*) || ':' || coalesce(sum(xmin::text::bigint), 0) from pg_trigger)
    || ':' || (select count(*) || ':' || coalesce(sum(xmin::text::bigint), 0) from pg_constraint where contype = 'f')
    || ':' || (select count(*) || ':' || coalesce(sum(xmin::text::bigint), 0) from pg_auth_members)
    || ':' || (select count(*) from pg_roles where (oid = ro or oid in %MEMBERS%)
               and (rolcreaterole or rolcreatedb)))";

// Whether the view e checks its invoker's rights.
const char *const kInvoker = R"(coalesce((select o.option_value::boolean from pg_options_to_table(e.reloptions) o
    where o.option_name = 'security_invoker'), false))";

// Each change runs in a begin/exception block of its own, so an error undoes that change alone and
// the loop goes on. Views are altered before relations are judged, because the relation query
// reads the same security_invoker option. That query grows the refused set until a round adds
// nothing, and union drops repeats, so circular foreign keys end. Example: a materialized view m
// over userlist is refused; a view v over m that checks its invoker's rights is not added and
// stays granted, yet the role cannot read m through it, having no grant there.
const char *const kBody = R"(
create or replace function %FUNCTION%(p_seen text) returns text language plpgsql
set search_path = pg_catalog, pg_temp as $body$
declare
    s oid := to_regnamespace(%SCHEMA%);
    g oid := to_regnamespace('lumo_gate');
    r name := %ROLE%;
    ro oid := (select oid from pg_roles where rolname = %ROLE%);
    sys name[] := array[%SYSTEM%]::name[];
    trusted name[] := array['run_stored', 'run_stored_values', 'secure_grants']::name[];
    runners name[] := array['query_to_xml', 'query_to_xmlschema', 'query_to_xml_and_xmlschema', 'cursor_to_xml',
        'cursor_to_xmlschema', 'table_to_xml', 'table_to_xmlschema', 'table_to_xml_and_xmlschema', 'schema_to_xml',
        'schema_to_xmlschema', 'schema_to_xml_and_xmlschema', 'database_to_xml', 'database_to_xmlschema',
        'database_to_xml_and_xmlschema', 'ts_stat', 'ts_rewrite']::name[];
    x record;
    failures text := '';
    readable text;
begin
    if %MARK% = p_seen then
        return p_seen;
    end if;
    -- Servers that bring the grants up at once take turns.
    perform pg_advisory_xact_lock(hashtext('lumo nodesign role'));

    -- The role and its login roles: members of nothing else, no power over roles or databases.
    for x in select a.roleid::regrole::text as granted, a.member::regrole::text as member from pg_auth_members a
             where a.member = ro or (a.roleid <> ro and a.member in %MEMBERS%) loop
        begin
            execute format('revoke %s from %s', x.granted, x.member);
        exception when others then
            failures := failures || E'\n' || 'role ' || x.member || ' in ' || x.granted || ': ' || sqlerrm;
        end;
    end loop;
    for x in select rolname from pg_roles where (oid = ro or oid in %MEMBERS%)
             and (rolcreaterole or rolcreatedb) loop
        begin
            execute format('alter role %I nocreaterole nocreatedb', x.rolname);
        exception when others then
            failures := failures || E'\n' || 'role ' || quote_ident(x.rolname) || ': ' || sqlerrm;
        end;
    end loop;

    -- The system tables: read only, UserList without its digests; nothing to PUBLIC.
    for x in select c.oid, c.relname from pg_class c where c.relnamespace = s and c.relname = any(sys)
             and (has_table_privilege(r, c.oid, 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')
                  or has_any_column_privilege(r, c.oid, 'INSERT, UPDATE, REFERENCES')
                  or not has_any_column_privilege(r, c.oid, 'SELECT')
                  or (c.relname = 'userlist' and has_column_privilege(r, c.oid, 'theoption', 'SELECT'))) loop
        begin
            execute format('revoke all on %s from public, %I', x.oid::regclass, r);
            if x.relname = 'userlist' then
                select string_agg(quote_ident(attname), ', ') into readable from pg_attribute
                where attrelid = x.oid and attnum > 0 and not attisdropped and attname <> 'theoption';
                execute format('grant select (%s) on %s to %I', readable, x.oid::regclass, r);
            else
                execute format('grant select on %s to %I', x.oid::regclass, r);
            end if;
        exception when others then
            failures := failures || E'\n' || x.oid::regclass || ': ' || sqlerrm;
        end;
    end loop;

    -- The owner's views check their invoker's rights.
    for x in select e.oid from pg_class e where e.relnamespace = s and e.relkind = 'v'
             and pg_has_role(e.relowner, 'USAGE') and not %INVOKER% loop
        begin
            execute format('alter view %s set (security_invoker = true)', x.oid::regclass);
        exception when others then
            failures := failures || E'\n' || x.oid::regclass || ': ' || sqlerrm;
        end;
    end loop;

    -- The owner's functions: those that run with other rights than the invoker's are the owner's
    -- alone, every other is the role's too.
    for x in select p.oid, (p.prosecdef or exists (select from pg_aggregate a join pg_proc f on f.oid in
                 (a.aggtransfn::oid, a.aggfinalfn::oid, a.aggcombinefn::oid, a.aggserialfn::oid,
                  a.aggdeserialfn::oid, a.aggmtransfn::oid, a.aggminvtransfn::oid, a.aggmfinalfn::oid)
                 where a.aggfnoid = p.oid and f.prosecdef)) as unsafe,
             has_function_privilege(r, p.oid, 'EXECUTE') as runs
             from pg_proc p where p.pronamespace in (s, g) and pg_has_role(p.proowner, 'USAGE')
             and not (p.pronamespace = g and p.proname = any(trusted))
             and not exists (select from pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid
                             and d.deptype = 'e') loop
        begin
            if x.unsafe and x.runs then
                execute format('revoke execute on routine %s from public, %I', x.oid::regprocedure, r);
            elsif not x.unsafe and not x.runs then
                execute format('grant execute on routine %s to %I', x.oid::regprocedure, r);
            end if;
        exception when others then
            failures := failures || E'\n' || x.oid::regprocedure || ': ' || sqlerrm;
        end;
    end loop;

    -- The relations: nothing for those that reach a system table with other rights than the
    -- invoker's, everything else of the schema.
    for x in with recursive unsafe(oid) as (
                 select c.oid from pg_class c where c.relnamespace = s and c.relname = any(sys)
                 union
                 select t.tgrelid from pg_trigger t join pg_proc p on p.oid = t.tgfoid
                 where not t.tgisinternal and p.prosecdef
                 union
                 select w.ev_class from pg_rewrite w join pg_class e on e.oid = w.ev_class
                 where w.ev_type = '1' and e.relnamespace = s and (e.relkind = 'm' or not %INVOKER%)
                 and exists (select from pg_proc p where (p.oid >= 16384 or (p.pronamespace = 'pg_catalog'::regnamespace
                             and p.proname = any(runners)))
                             and w.ev_action::text ~ ('(:funcid|:opfuncid|:aggfnoid|:winfnoid) ' || p.oid || ' '))
                 union
                 select n.oid from unsafe u cross join lateral (
                     select w.ev_class as oid from pg_rewrite w
                     join pg_depend d on d.classid = 'pg_rewrite'::regclass and d.objid = w.oid
                         and d.refclassid = 'pg_class'::regclass
                     join pg_class e on e.oid = w.ev_class
                     where d.refobjid = u.oid and w.ev_class <> u.oid
                     and not (w.ev_type = '1' and e.relkind = 'v' and %INVOKER%)
                     union all
                     select i.inhparent from pg_inherits i where i.inhrelid = u.oid
                     union all
                     select f.confrelid from pg_constraint f where f.contype = 'f' and f.conrelid = u.oid
                     and (f.confupdtype not in ('a', 'r') or f.confdeltype not in ('a', 'r'))) n)
             select c.oid, c.oid in (select oid from unsafe) as refused,
                 has_table_privilege(r, c.oid, 'SELECT, INSERT, UPDATE, DELETE') as has_any,
                 has_table_privilege(r, c.oid, 'SELECT') and has_table_privilege(r, c.oid, 'INSERT')
                 and has_table_privilege(r, c.oid, 'UPDATE') and has_table_privilege(r, c.oid, 'DELETE') as has_all
             from pg_class c where c.relnamespace = s and c.relkind in ('r', 'p', 'v', 'm', 'f')
             and not c.relname = any(sys) loop
        if (x.refused and x.has_any) or (not x.refused and not x.has_all) then
            begin
                if x.refused then
                    execute format('revoke all on %s from public, %I', x.oid::regclass, r);
                else
                    execute format('grant select, insert, update, delete on %s to %I', x.oid::regclass, r);
                end if;
                -- The engine only warns where another role's grants stay.
                if x.refused and has_table_privilege(r, x.oid, 'SELECT, INSERT, UPDATE, DELETE') then
                    failures := failures || E'\n' || x.oid::regclass || ': still granted by another role';
                end if;
            exception when others then
                failures := failures || E'\n' || x.oid::regclass || ': ' || sqlerrm;
            end;
        end if;
    end loop;
    return %MARK% || failures;
end $body$)";

} // namespace

// The function argument goes into the statement as it stands, so it must already be a valid SQL
// name, quoted and qualified where needed; the body adds the parameter list. Schema and role
// become string literals and are looked up differently: to_regnamespace reads its text like an
// identifier and folds unquoted capitals to lower case, while the role is compared with rolname
// exactly. If the schema is not found, s is null and the loops over its relations match nothing.
QString SecureGrantsFunctionSql(const QString &function, const QString &schema, const QString &role,
                                const QStringList &systemTables)
{
    // The list decides which relations count as system tables: a listed one is held to reading, is
    // left out of the last loop and is a starting point of the refused set. A relation of the
    // schema missing from the list is treated like a designer's table and, unless another rule
    // refuses it, granted select, insert, update and delete. An empty list still gives valid SQL,
    // array[]::name[], and then no relation counts as a system table, so the caller must pass the
    // full list.
    QStringList names;
    // PostgreSQL stores an unquoted table name in lower case and the body compares relname
    // exactly, so UserList has to arrive as 'userlist', the spelling the body's own branch for the
    // theoption column tests too.
    for (const QString &table : systemTables)
        names.append(SqlStringLiteral(table.toLower()));
    // The order matters: kMark itself contains %MEMBERS%, so it has to be inserted before that
    // placeholder is replaced, or the placeholder would stay in the SQL. The mark lands in two
    // places. At the start it is compared before the lock is taken, so an unchanged call waits for
    // nobody, and a null p_seen matches nothing and runs every step. At the return it is taken
    // anew, since the function's own grants rewrite catalogue rows. Example: rows written by
    // transactions 100, 101 and 102 give 3:303; rewriting the last in transaction 110 gives 3:311.
    return QString::fromLatin1(kBody)
        .replace(QLatin1String("%MARK%"), QLatin1String(kMark))
        .replace(QLatin1String("%MEMBERS%"), QLatin1String(kMembers))
        .replace(QLatin1String("%INVOKER%"), QLatin1String(kInvoker))
        .replace(QLatin1String("%FUNCTION%"), function)
        .replace(QLatin1String("%SCHEMA%"), SqlStringLiteral(schema))
        .replace(QLatin1String("%ROLE%"), SqlStringLiteral(role))
        .replace(QLatin1String("%SYSTEM%"), names.join(u','));
}
