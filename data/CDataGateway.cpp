/*
 * Opens the program's own database, recognises its engine and brings older data in it up to date.
 * OpenLocalDatabase is the entry: after opening the stored connection it calls DetectEngine, which
 * sets g_process.DbKind, and then UpgradeDatabase, which reads that value, so the order matters.
 * The upgrade first adjusts the PostgreSQL schema and then walks the trigger and calculation
 * tables to set flags inside the stored window designs. The methods share one connection and take
 * a use of it for their work instead of keeping one.
 */
#include "data/CDataGateway.h"

#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "data/ConnectUdl.h"
#include "data/ObjectArchive.h"
#include "platform/db/AdoConnection.h"
#include "foundation/Session.h"
#include "foundation/ProcessFacts.h"

#include <QFileInfo>

namespace {

CDataGateway::CacheDatabaseCreator &cacheCreator()
{
    // A function-local static is built on the first call, so a creator can be installed even while
    // other static objects are being constructed. It stays empty until SetCacheDatabaseCreator
    // runs.
    static CDataGateway::CacheDatabaseCreator creator;
    return creator;
}

// Catalogue questions of the PostgreSQL form of the system database, asked with bound values.
class Catalogue {
public:
    explicit Catalogue(adodb::AdoConnection &connection) : m_connection(connection) {}

    bool tableExists(const QString &table)
    {
        return !rows(QStringLiteral("select 1 from information_schema.tables where "
                                    "table_schema=current_schema() and lower(table_name)=%1"),
                     {table.toLower()})
                    .isEmpty();
    }
    bool columnExists(const QString &table, const QString &column)
    {
        return !columnRow(table, column).isEmpty();
    }
    // The column exists and has no default.
    bool lacksDefault(const QString &table, const QString &column)
    {
        const QList<adodb::Row> r = columnRow(table, column);
        return !r.isEmpty() && adodb::IsDbEmptyOrNull(r.first().value(0));
    }
    // The column exists and is no timestamp.
    bool existsAndNotTimestamp(const QString &table, const QString &column)
    {
        const QList<adodb::Row> r = columnRow(table, column);
        // Value 1 is data_type; PostgreSQL reports "timestamp without time zone" or "timestamp
        // with time zone", and both pass the prefix test.
        return !r.isEmpty() && !r.first().value(1).toString().startsWith(QLatin1String("timestamp"));
    }
    bool constraintExists(const QString &table, const QString &name)
    {
        return !rows(QStringLiteral("select 1 from information_schema.table_constraints where "
                                    "table_schema=current_schema() and lower(table_name)=%1 and "
                                    "lower(constraint_name)=%2"),
                     {table.toLower(), name.toLower()})
                    .isEmpty();
    }
    QString primaryKeyName(const QString &table)
    {
        const QList<adodb::Row> r = rows(
            QStringLiteral("select constraint_name from information_schema.table_constraints where "
                           "table_schema=current_schema() and lower(table_name)=%1 and "
                           "constraint_type='PRIMARY KEY'"),
            {table.toLower()});
        return r.isEmpty() ? QString() : r.first().value(0).toString();
    }

private:
    QList<adodb::Row> columnRow(const QString &table, const QString &column)
    {
        return rows(QStringLiteral("select column_default,data_type from information_schema.columns "
                                   "where table_schema=current_schema() and lower(table_name)=%1 "
                                   "and lower(column_name)=%2"),
                    {table.toLower(), column.toLower()});
    }
    QList<adodb::Row> rows(QString sql, const QList<QVariant> &values)
    {
        // Each arg() replaces the lowest-numbered marker left, so value 1 lands at %1 and value 2
        // at %2, in the driver's own placeholder form.
        for (int i = 0; i < values.size(); ++i)
            sql = sql.arg(m_connection.driver()->placeholder(i + 1));
        try {
            return m_connection.executeBound(sql, values).rows;
        } catch (const adodb::DbError &) {
            // A failed question reads as no rows, so lacksDefault and existsAndNotTimestamp answer
            // false and their columns are left alone.
            return {};
        }
    }

    adodb::AdoConnection &m_connection;
};

} // namespace

CDataGateway::CDataGateway() = default;

CDataGateway::~CDataGateway()
{
    // The use is released at the end of this body, before m_service, which it came from, is
    // destroyed.
    const ConnectionUse db = UseConnection();
    if (db->IsOpen())
        db->Close();
}

void CDataGateway::SetCacheDatabaseCreator(CacheDatabaseCreator creator)
{
    cacheCreator() = std::move(creator);
}

int CDataGateway::OpenLocalDatabase()
{
    // The login's worker opens the database: the connection is taken for each opening only, as
    // making the cache file and writing connect.udl may tell the user something on the interface
    // thread, which may be waiting for the connection meanwhile.
    if (UseConnection()->OpenStored()) {
        DetectEngine();
        UpgradeDatabase();
        return 1;
    }
    if (g_nNetSign == 0)
        return 0;
    const QString path = g_process.ProgramDir + u'/' + kCacheFile;
    if (QFileInfo::exists(path))
        return 0;
    if (!cacheCreator() || !cacheCreator()(path))
        return 0;
    // OpenStored reads its string from connect.udl, so the file must be written before the second
    // attempt.
    WriteConnectUdl(QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source =") + path);
    if (!UseConnection()->OpenStored())
        return 0;
    // UpgradeDatabase is left out, as it does nothing while g_nNetSign is not 0.
    DetectEngine();
    return 1;
}

void CDataGateway::DetectEngine()
{
    // Lower-casing makes the match independent of case: the string written by OpenLocalDatabase
    // contains "Provider=Microsoft.JET.OLEDB.4.0", which matches the first test and gives DbKind
    // 0.
    const QString text = UseConnection()->GetConnectionString().toLower();
    if (text.contains(QLatin1String("provider=microsoft.jet.oledb"))
        || text.contains(QLatin1String("provider=sqlite")))
        g_process.DbKind = 0;
    else if (text.contains(QLatin1String("provider=sqloledb"))
             || text.contains(QLatin1String("provider=postgresql")))
        g_process.DbKind = 1;
}

void CDataGateway::UpgradeDatabase()
{
    if (g_nNetSign != 0 || g_process.DbKind != 1)
        return;
    // This use is still held when the two calls below take their own on the same thread, so the
    // lock behind it has to admit its holder again.
    const ConnectionUse db = UseConnection();
    const auto connection = db->GetConnection();
    // DbKind 1 also covers SQLOLEDB, so the engine itself is asked before PostgreSQL statements
    // are run.
    if (connection && connection->engine() == adodb::Engine::Postgres)
        upgradePostgresSchema();
    UpdateDesignRuleFlags();
}

// The upgrade of older system databases, for the PostgreSQL form: every step asks the catalogue
// first, so a current schema is left as it is. Failures are captured by Execute and do not stop
// the later steps.
void CDataGateway::upgradePostgresSchema()
{
    const ConnectionUse use = UseConnection();
    CDbConnection &db = *use;
    Catalogue catalogue(*db.GetConnection());
    // Does nothing for a missing column or one that has a default, so repeating the upgrade
    // changes nothing here.
    auto setDefault = [&](const QString &table, const QString &column) {
        if (catalogue.lacksDefault(table, column))
            db.Execute(QStringLiteral("alter table %1 alter column %2 set default 0").arg(table, column));
    };
    // A table can have one primary key, so the old one goes first. Its name is quoted because
    // PostgreSQL folds unquoted names to lower case, while the catalogue returns the name as
    // stored.
    auto rekey = [&](const QString &table, const QString &key, const QString &columns) {
        const QString old = catalogue.primaryKeyName(table);
        if (!old.isEmpty())
            db.Execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT \"%2\"").arg(table, old));
        db.Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                       .arg(table, key, columns));
    };

    if (!catalogue.columnExists(QStringLiteral("Auto"), QStringLiteral("PostFilter")))
        db.Execute(QStringLiteral("ALTER TABLE Auto ADD PostFilter varchar(255)"));
    setDefault(QStringLiteral("Auto"), QStringLiteral("TransactionType"));
    setDefault(QStringLiteral("Auto"), QStringLiteral("RunCircle"));

    // AutoID marks the old layout. A primary key needs a column without nulls, so ID is made NOT
    // NULL first; AutoID is dropped before the new key is added, and its absence skips this block
    // next time.
    if (catalogue.columnExists(QStringLiteral("model"), QStringLiteral("AutoID"))) {
        db.Execute(QStringLiteral("ALTER TABLE model ALTER COLUMN ID SET NOT NULL"));
        const QString old = catalogue.primaryKeyName(QStringLiteral("model"));
        if (!old.isEmpty())
            db.Execute(QStringLiteral("ALTER TABLE model DROP CONSTRAINT \"%1\"").arg(old));
        db.Execute(QStringLiteral("ALTER TABLE model DROP COLUMN AutoID"));
        db.Execute(QStringLiteral("ALTER TABLE model ADD CONSTRAINT PK_model PRIMARY KEY (ID)"));
    }
    if (catalogue.columnExists(QStringLiteral("model"), QStringLiteral("FlowFlag")))
        db.Execute(QStringLiteral("ALTER TABLE model DROP COLUMN FlowFlag"));
    for (const char *column : {"ID", "ParentID", "NodeType", "showtype"})
        setDefault(QStringLiteral("model"), QString::fromLatin1(column));
    for (const char *column : {"ModifyTime", "ClientTime"})
        if (catalogue.existsAndNotTimestamp(QStringLiteral("model"), QString::fromLatin1(column)))
            db.Execute(QStringLiteral("ALTER TABLE model ALTER COLUMN %1 TYPE timestamp USING %1::timestamp")
                           .arg(QString::fromLatin1(column)));

    for (const QString &table : {QStringLiteral("SQLCal"), QStringLiteral("TheTrigger")}) {
        // For SQLCal this is PK_SQLCal, which PostgreSQL stores as pk_sqlcal when unquoted;
        // constraintExists lower-cases both sides, so it still finds it.
        const QString key = QStringLiteral("PK_") + table;
        // With AutoID present the table is moved to the three-column key. Without it, only a table
        // lacking the PK_ name is rekeyed, which also replaces a primary key of another name.
        if (catalogue.columnExists(table, QStringLiteral("AutoID"))) {
            db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID SET NOT NULL").arg(table));
            db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN CtrlName SET NOT NULL").arg(table));
            db.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN STime SET NOT NULL").arg(table));
            const QString old = catalogue.primaryKeyName(table);
            if (!old.isEmpty())
                db.Execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT \"%2\"").arg(table, old));
            db.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN AutoID").arg(table));
            db.Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (ID,CtrlName,STime)")
                           .arg(table, key));
        } else if (!catalogue.constraintExists(table, key)) {
            rekey(table, key, QStringLiteral("ID,CtrlName,STime"));
        }
        setDefault(table, QStringLiteral("ID"));
        setDefault(table, QStringLiteral("STime"));
    }

    setDefault(QStringLiteral("System"), QStringLiteral("IsLevel"));
    setDefault(QStringLiteral("System"), QStringLiteral("DatabaseVersion"));
    // Unlike the model columns, which are cast, LastTime is dropped and added again, so its old
    // values are not carried over.
    if (catalogue.existsAndNotTimestamp(QStringLiteral("System"), QStringLiteral("LastTime"))) {
        db.Execute(QStringLiteral("ALTER TABLE System DROP COLUMN LastTime"));
        db.Execute(QStringLiteral("alter table System add LastTime timestamp"));
    }
    setDefault(QStringLiteral("UserOption"), QStringLiteral("maydesign"));
    for (const char *column : {"ID", "ParentID", "NodeType", "NodeShow", "ReadOnly", "NoAdd", "NoDelete"})
        setDefault(QStringLiteral("UserFuction"), QString::fromLatin1(column));
    if (!catalogue.tableExists(QStringLiteral("Msg")))
        db.Execute(QStringLiteral("CREATE TABLE Msg (AutoID int GENERATED BY DEFAULT AS IDENTITY "
                                  "NOT NULL PRIMARY KEY,ID int default 0,CtrlName varchar(255),"
                                  "STime int default 0,PhoneField varchar(255),Content varchar(255))"));
}

void CDataGateway::UpdateDesignRuleFlags()
{
    // Both passes only set flags to 1; none is reset when a rule row has been removed.
    markRuleFlags(QStringLiteral("select ID,CtrlName from TheTrigger"), 1);
    markRuleFlags(QStringLiteral("select ID,CtrlName from SQLCal"), 0);
}

void CDataGateway::markRuleFlags(const QString &select, int trigger)
{
    const ConnectionUse db = UseConnection();
    CADORecordset rules(&*db);
    if (!rules.OpenQuery(select))
        return;
    while (!rules.IsEOF()) {
        int id = 0;
        QString name;
        rules.GetFieldInt(QStringLiteral("ID"), id);
        rules.GetFieldString(QStringLiteral("CtrlName"), name);
        CADORecordset model(&*db);
        if (model.OpenQuery(QStringLiteral("select ID,ShowObject from Model where ID=%1").arg(id))
            && model.GetRecordCount() > 0 && !model.IsFieldNull(QStringLiteral("ShowObject"))) {
            if (auto root = ObjectAs<CDlgFile1>(model.GetFieldObject(QStringLiteral("ShowObject")))) {
                MarkControlRuleFlag(*root, name, trigger);
                // The wrapper writes a record back only inside an edit.
                model.Edit();
                if (model.SetFieldObject(root.get(), QStringLiteral("ShowObject")))
                    model.Update();
            }
        }
        rules.MoveNext();
    }
}

int MarkControlRuleFlag(CDlgFile1 &record, const QString &name, int trigger)
{
    // An empty name would otherwise match the first record whose Str1 is empty.
    if (name.isEmpty())
        return 0;
    if (record.Str1 != name)
        return MarkChildRuleFlags(record.Children, name, trigger);
    // Which field is set depends on Kind: for a trigger, -1 and 0 take Ext7 and 8 takes Ext6; for
    // a calculation, 8 takes Ext7. So a Kind 8 record with both rules ends with Ext6 and Ext7 at
    // 1. Any other pairing sets nothing.
    if (trigger) {
        if (record.Kind == -1 || record.Kind == 0)
            record.Ext7 = 1;
        else if (record.Kind == 8)
            record.Ext6 = 1;
    } else if (record.Kind == 8) {
        record.Ext7 = 1;
    }
    // A match of a kind without a flag also returns 1, which ends the search in every caller up
    // the tree.
    return 1;
}

int MarkChildRuleFlags(std::vector<std::unique_ptr<CDlgFile1>> &children, const QString &name,
                       int trigger)
{
    // Null entries are passed over. MarkControlRuleFlag calls back into this function for the
    // child's own children, so until a match is found each branch is searched to its bottom before
    // the next sibling.
    for (auto &child : children)
        if (child && MarkControlRuleFlag(*child, name, trigger))
            return 1;
    return 0;
}
