#pragma once
// The one rule for a session without the design right, as statements he types in 高级查询 and
// the answer each gets: the same in the stand-alone and the network setting, on both engines. The
// records of the business tables are his to change; the schema (tables, views, indexes, also of
// the business tables), temporary tables and the engine's own tables are not. Each case names a
// statement run afterwards with the owner's rights and the value it then gives ("<failed>": the
// statement fails, e.g. the object was never made). The suites start from a table Goods(ID, Name)
// with one row.
#include <QList>
#include <QString>

namespace nodesignright {

struct Case {
    const char *name;
    QString sql;
    bool refused;
    QString check;
    QString value;
    QString postgresCheck; // in place of check on PostgreSQL, when it differs
    bool sqliteOnly;
    QString refusal = {}; // the refusal's words when it is not the system tables' one
    bool postgresOnly = false; // a statement SQLite does not have (it cannot prepare the text)
};

// The refusal of a text that controls its own transactions.
inline const QString kOwnTransaction = QStringLiteral("不能执行自行控制事务的语句");

// The refusal of a text that alters a role or a database.
inline const QString kStoredSettings = QStringLiteral("不能修改角色或数据库保存的设置");

// The refusal of maintenance or settings of the database.
inline const QString kMaintenance = QStringLiteral("不能执行数据库维护或设置语句");

// The refusal of a change to the schema (also of the business tables) or a sequence.
inline const QString kSchema = QStringLiteral("不能创建、修改或删除表、视图、规则、触发器或索引");

inline const QString kFailed = QStringLiteral("<failed>");

inline QList<Case> Cases()
{
    return {
        {"create a table", QStringLiteral("create table ClerkTable(ID int)"), true,
         QStringLiteral("select count(*) from ClerkTable"), kFailed, QString(), false, kSchema},
        {"create a view", QStringLiteral("create view ClerkView as select * from Goods"), true,
         QStringLiteral("select count(*) from ClerkView"), kFailed, QString(), false, kSchema},
        {"drop a business table", QStringLiteral("drop table Goods"), true,
         QStringLiteral("select count(*) from Goods"), QStringLiteral("1"), QString(), false, kSchema},
        {"alter a business table", QStringLiteral("alter table Goods add Extra int"), true,
         QStringLiteral("select count(Extra) from Goods"), kFailed, QString(), false, kSchema},
        {"index a business table", QStringLiteral("create index ClerkIndex on Goods(Name)"), true,
         QStringLiteral("select count(*) from sqlite_master where name='ClerkIndex'"), QStringLiteral("0"),
         QStringLiteral("select count(*) from pg_indexes where indexname='clerkindex'"), false, kSchema},
        {"a temporary table", QStringLiteral("create temp table ClerkTemp(ID int)"), true,
         QStringLiteral("select count(*) from ClerkTemp"), kFailed, QString(), false, kSchema},
        {"add a business record", QStringLiteral("insert into Goods(ID,Name) values(2,'笔')"), false,
         QStringLiteral("select count(*) from Goods where ID=2"), QStringLiteral("1"), QString(), false},
        {"remove a business record", QStringLiteral("delete from Goods where ID=2"), false,
         QStringLiteral("select count(*) from Goods"), QStringLiteral("1"), QString(), false},
        // One request is one unit: the change before the refused statement does not stay.
        {"change a record, then read the digests",
         QStringLiteral("update Goods set Name='partial' where ID=1; select TheOption from UserList"), true,
         QStringLiteral("select count(*) from Goods where Name='partial'"), QStringLiteral("0"), QString(), false},
        // The engine's own tables are system tables; PostgreSQL's catalogue is the engine's alone.
        {"the engine's sequence",
         QStringLiteral("update sqlite_sequence set seq=9223372036854775807 where name='UserList'"), true,
         QStringLiteral("select count(*) from sqlite_sequence where seq=9223372036854775807"),
         QStringLiteral("0"), QString(), true},
        {"the engine's statistics", QStringLiteral("analyze Goods"), true,
         QStringLiteral("select count(*) from sqlite_master where name like 'sqlite_stat%'"), QStringLiteral("0"),
         QString(), true, kMaintenance},
        // Maintenance that would do nothing (PostgreSQL skips every table he does not own) is
        // refused with the reason, on both engines.
        {"vacuum", QStringLiteral("vacuum"), true, QStringLiteral("select count(*) from Goods"), QStringLiteral("1"),
         QString(), false, kMaintenance},
        {"statistics of every table", QStringLiteral("analyze;"), true, QStringLiteral("select count(*) from Goods"),
         QStringLiteral("1"), QString(), false, kMaintenance},
        // A text that controls its own transactions would not be one unit: refused before any of
        // it runs, also behind a comment.
        {"own transaction with savepoints",
         QStringLiteral("savepoint s1; update Goods set Name='x' where ID=1; release s1; select TheOption from UserList"),
         true, QStringLiteral("select count(*) from Goods where Name='x'"), QStringLiteral("0"), QString(), false,
         kOwnTransaction},
        {"own transaction",
         QStringLiteral("begin; update Goods set Name='x' where ID=1; commit; select TheOption from UserList"), true,
         QStringLiteral("select count(*) from Goods where Name='x'"), QStringLiteral("0"), QString(), false,
         kOwnTransaction},
        {"commit behind a comment", QStringLiteral("/* c */ commit; update Goods set Name='x' where ID=1"), true,
         QStringLiteral("select count(*) from Goods where Name='x'"), QStringLiteral("0"), QString(), false,
         kOwnTransaction},
        // The normaliser makes a bracketed word a plain one: it is read as the engine receives it.
        {"commit bracketed",
         QStringLiteral("update Goods set Name='x' where ID=1; [commit]; select TheOption from UserList"), true,
         QStringLiteral("select count(*) from Goods where Name='x'"), QStringLiteral("0"), QString(), false,
         kOwnTransaction},
        // PostgreSQL's own ways to make a table or a rule are changes to the schema too.
        {"select into", QStringLiteral("select * into ClerkCopy from Goods"), true,
         QStringLiteral("select count(*) from ClerkCopy"), kFailed, QString(), false, kSchema, true},
        {"a rule on a business table",
         QStringLiteral("create rule ClerkRule as on delete to Goods do instead nothing"), true,
         QStringLiteral("select count(*) from pg_rules where rulename='clerkrule'"), QStringLiteral("0"), QString(),
         false, kSchema, true},
        // What a role's or the database's later sessions start with is not his to set: they
        // serve every other user (PostgreSQL: of his login role, or the owner's). SQLite has no
        // roles.
        {"a role's stored settings",
         QStringLiteral("/* c */ alter role current_user set default_transaction_read_only = on"), true,
         QStringLiteral("select count(*) from Goods"), QStringLiteral("1"),
         QStringLiteral("select count(*) from Goods where not exists (select 1 from pg_db_role_setting where "
                        "setrole = to_regrole(current_user) or setrole in (select member from pg_auth_members "
                        "where roleid = to_regrole(quote_ident('lumo_nodesign_' || lower(current_database())))))"),
         false, kStoredSettings, true},
    };
}

} // namespace nodesignright
