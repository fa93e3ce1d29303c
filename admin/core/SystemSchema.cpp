/*
 * Holds the SQL that defines a new system database, as plain text that the caller runs in list
 * order. Each database form has its own list of table statements, while the seed statements are
 * shared, so they use only syntax and column names that both forms accept. The seed rows depend on
 * the tables being there, and the columns they leave out take the defaults declared in the lists.
 * A column added for one form therefore needs a counterpart in the other, with a default that
 * gives the same meaning.
 */
#include "admin/core/SystemSchema.h"

// The names stand in the order in which AccessSchemaStatements creates the tables; the PostgreSQL
// list uses another order. A new table has to be added here and in both statement lists, since
// nothing derives one from another.
QStringList SystemTableNames()
{
    return {QStringLiteral("Auto"), QStringLiteral("Navigate"), QStringLiteral("SQLCal"),
            QStringLiteral("TheTrigger"), QStringLiteral("UserFuction"), QStringLiteral("UserOption"),
            QStringLiteral("UserList"), QStringLiteral("model"), QStringLiteral("Msg"),
            QStringLiteral("System"), QStringLiteral("Log"), QStringLiteral("Report")};
}

// The department code '00' is the one that runSchema binds for the administrator user, so the two
// must change together. MayDesign is written as the number 1, which suits both the bit column and
// the smallint domain yesno.
QString SeedDepartmentStatement()
{
    return QStringLiteral("Insert Into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                          "Values('管理员部门','00','0',1)");
}

// Adds the single row of program-wide settings. DatabaseVersion and IsLevel take their default 0,
// while NavigateTip and LastTime have no default and stay NULL. The lower-case "system" finds the
// table System in both databases, as neither distinguishes case in unquoted names.
QString SeedSystemStatement()
{
    return QStringLiteral("Insert into system(MainWndCaption) values('新管理系统')");
}

// The arguments are parameter marks, not values: they go into the text as they are, and the real
// values are bound at execution in the order user name, department code, digest. With "?" three
// times the text ends in Values(?,?,?).
QString SeedUserStatement(const QString &first, const QString &second, const QString &third)
{
    // All three marks are replaced in one arg call, so a mark that itself contained "%2" would not
    // be expanded again.
    return QStringLiteral("Insert Into UserList(UserName,GroupLevel,TheOption) Values(%1,%2,%3)")
        .arg(first, second, third);
}

// SQLite numbers a table's rows itself only for a column declared "integer PRIMARY KEY", which
// stands for Access's Counter here; the other type words are kept, so that the columns report
// their ADO types. The report pages need a binary column of any length (Access: "Binary").
QStringList AccessSchemaStatements()
{
    // AUTOINCREMENT numbers a new row above any the table has held, so a deleted row's AutoID is
    // not given out again. model has no counter: its column is "Int", not "integer", so the ID
    // must come with the insert, and the default 0 fits one row at most. SQLCal and TheTrigger are
    // keyed by three columns together: (5,'a',1) and (5,'a',2) can coexist, a second (5,'a',1) is
    // refused. SQLite does not enforce the length in Text(100). Date and binary columns have no
    // default and stay NULL until set.
    return {
        QStringLiteral("Create Table Auto(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "TransactionName Text(100) default '',TransactionType int default 0,"
                       "TransactionTip Text(100) default '',SQLText Memo default '',"
                       "Parameter Memo default '',RunCircle Int default 0,StartTime date,"
                       "RunCode Text(100) default '',PostFilter Text(100) default '')"),
        QStringLiteral("Create Table Navigate(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "NavigateName Text(100) default '',Navigate LongBinary,ModifyTime date)"),
        QStringLiteral("Create Table SQLCal(ID Int default 0,CtrlName Text(100) default '',"
                       "STime int default 0,Name Text(100) default '',Command Memo default '',"
                       "Shift Text(100) default '',Result Text(100) default '',"
                       "PRIMARY KEY(ID,CtrlName,STime))"),
        QStringLiteral("Create Table TheTrigger(ID Int default 0,CtrlName Text(100) default '',"
                       "STime int default 0,Name Text(100) default '',SQLText Memo default '',"
                       "PRIMARY KEY(ID,CtrlName,STime))"),
        QStringLiteral("Create Table UserFuction(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "GroupName Text(100) default '',GroupLevel Text(100) default '',"
                       "ID Int default 0,ParentID Int default 0,NodeName Text(100) default '',"
                       "NodeType int default 0,NodeShow bit default 0,ReadOnly bit default 0,"
                       "NoAdd bit default 0,Nodelete bit default 0,CtrlSet Memo default '')"),
        QStringLiteral("Create Table UserOption(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "GroupName Text(100) default '',GroupLevel Text(100) default '',"
                       "ParentLevel Text(100) default '',MayDesign bit default 0,"
                       "AutoSet Memo default '',NavigateName Text(100) default '')"),
        QStringLiteral("Create Table UserList(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "UserName Text(100) default '',GroupLevel Text(100) default '',"
                       "TheOption Text(100) default '')"),
        QStringLiteral("Create Table model(ID Int NOT NULL PRIMARY KEY default 0,"
                       "ParentID Int default 0,NodeName Text(100) default '',NodeType Int default 0,"
                       "ShowType Int default 0,ShowObject LongBinary,ModifyTime date)"),
        QStringLiteral("\r\nCreate Table Msg(AutoID integer PRIMARY KEY AUTOINCREMENT,ID int,"
                       "CtrlName Text(255),STime int,PhoneField Text(255),Content Text(255))"),
        QStringLiteral("\r\nCreate Table System(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "MainWndCaption Text(255) default '',NavigateTip LongBinary,"
                       "DatabaseVersion float default 0,LastTime datetime,IsLevel bit default 0)"),
        QStringLiteral("\r\nCreate Table Log(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "TheTime datetime,TheUser Text(255) default '',Operate Text(255) default '',"
                       "NodeItem Text(255) default '',Detail Memo default '')"),
        QStringLiteral("\r\nCreate Table Report(AutoID integer PRIMARY KEY AUTOINCREMENT,"
                       "Page Int default 0,Contents LongBinary)"),
    };
}

// PostgreSQL: identity columns for IDENTITY, varchar for nvarchar, text for ntext, bytea for the
// binary columns, timestamp for datetime, and the yesno domain (smallint) for bit, so that the
// system's statements compare and set these columns with 0 and 1 as on SQL Server. Department
// codes compare in binary order (COLLATE "C").
QStringList SqlServerSchemaStatements()
{
    // The domain comes first because later tables use it as a column type, and each ALTER must
    // follow its own table. A PostgreSQL boolean would refuse the plain number 1 that
    // SeedDepartmentStatement inserts. COLLATE "C" compares bytes, so 'Z' sorts before 'a'
    // whatever the server's locale. Lengths are enforced here: a NodeName of 256 letters is an
    // error, though SQLite would store it. GENERATED BY DEFAULT lets an insert bring its own
    // AutoID, but such an insert does not advance the sequence, so a later automatic number can
    // collide with it.
    return {
        QStringLiteral("\r\nCREATE DOMAIN yesno AS smallint"),
        QStringLiteral("\r\nCREATE TABLE Auto (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "TransactionName varchar(255) default '',TransactionType int default 0,"
                       "TransactionTip varchar(255) default '',SQLText text default '',"
                       "Parameter text default '',RunCircle Int default 0,StartTime timestamp,"
                       "RunCode varchar(255) default '',PostFilter varchar(255) default '')"),
        QStringLiteral("\r\nCREATE TABLE model (ID Int NOT NULL PRIMARY KEY default 0,"
                       "ParentID Int default 0,NodeName varchar(255) default '',NodeType Int default 0,"
                       "ShowType Int default 0,ShowObject bytea,ModifyTime timestamp)"),
        QStringLiteral("\r\nCREATE TABLE Navigate (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "NavigateName varchar(255) default '',Navigate bytea,ModifyTime timestamp)"),
        QStringLiteral("\r\nCREATE TABLE Msg (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "ID int default 0,CtrlName varchar(255) default '',STime int default 0,"
                       "PhoneField varchar(255) default '',Content varchar(1000) default '')"),
        QStringLiteral("\r\nCREATE TABLE SQLCal (ID Int not null default 0,"
                       "CtrlName varchar(255) not null default '',STime int default 0 not null,"
                       "Name varchar(255) default '',Command text default '',"
                       "Shift varchar(255) default '',Result varchar(255) default '')"),
        QStringLiteral("\r\nALTER TABLE SQLCal ADD CONSTRAINT PK_SQLCal PRIMARY KEY (ID,CtrlName,STime)"),
        QStringLiteral("\r\nCREATE TABLE TheTrigger (ID Int default 0 not null,"
                       "CtrlName varchar(255) not null default '',STime int default 0 not null,"
                       "Name varchar(255) default '',SQLText text default '')"),
        QStringLiteral("\r\nALTER TABLE TheTrigger ADD CONSTRAINT PK_TheTrigger PRIMARY KEY (ID,CtrlName,STime)"),
        QStringLiteral("\r\nCREATE TABLE System (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "MainWndCaption varchar(255) default '',NavigateTip bytea,"
                       "DatabaseVersion float default 0,LastTime timestamp,IsLevel yesno default 0)"),
        QStringLiteral("\r\nCREATE TABLE Log (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "TheTime timestamp,TheUser varchar(255) default '',Operate varchar(255) default '',"
                       "NodeItem varchar(255) default '',Detail text default '')"),
        QStringLiteral("\r\nCREATE TABLE UserFuction (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "GroupName varchar(255) default '',GroupLevel varchar(255) COLLATE \"C\" default '',"
                       "ID Int default 0,ParentID Int default 0,NodeName varchar(255) default '',"
                       "NodeType int default 0,NodeShow yesno default 0,ReadOnly yesno default 0,"
                       "NoAdd yesno default 0,Nodelete yesno default 0,CtrlSet text default '')"),
        QStringLiteral("\r\nCREATE TABLE UserOption (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "GroupName varchar(255) default '',GroupLevel varchar(255) COLLATE \"C\" default '',"
                       "ParentLevel varchar(255) COLLATE \"C\" default '',MayDesign yesno default 0,"
                       "AutoSet text default '',NavigateName varchar(255) default '')"),
        QStringLiteral("\r\nCREATE TABLE Report (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "Page Int default 0,Contents bytea)"),
        QStringLiteral("\r\nCREATE TABLE UserList (AutoID int GENERATED BY DEFAULT AS IDENTITY NOT NULL PRIMARY KEY,"
                       "UserName varchar(255) default '',GroupLevel varchar(255) COLLATE \"C\" default '',"
                       "TheOption varchar(255) default '')"),
    };
}
