#include "data/AttachmentReferences.h"

#include "data/BoundStatement.h"
#include "data/CArchive.h"
#include "data/CDbConnection.h"
#include "data/NodeDesignRequests.h"
#include "platform/TextConvert.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/DeclaredType.h"

#include <QVariant>

namespace {

// The stored name as an archived text holds it: in the Unicode form the system writes, and in
// the single-byte form of archives written elsewhere. Each begins with its length, so that a
// name never matches inside a longer one.
QList<QVariant> archivedForms(const QString &storedName)
{
    CArchive unicode;
    unicode.WriteString(storedName);
    const QByteArray bytes = toGbk(storedName);
    QByteArray single;
    if (bytes.size() < 0xFF) {
        single.append(char(bytes.size()));
    } else {
        single.append(char(0xFF));
        single.append(char(bytes.size() & 0xFF));
        single.append(char((bytes.size() >> 8) & 0xFF));
    }
    single.append(bytes);
    return {unicode.Bytes(), single};
}

// The binary columns of the database's tables (table, column), read from the schema so that no
// column a session may not read is touched. SQLite also gives the columns without a declared
// type, which hold whatever is put in them.
bool binaryColumns(CDbConnection &db, bool postgres, QList<QPair<QString, QString>> *columns)
{
    if (postgres) {
        // The catalogue, not information_schema: it lists also the tables the role may not read.
        adodb::QueryResult result;
        if (!QueryBound(db,
                        QStringLiteral("select c.relname,a.attname from pg_attribute a "
                                       "join pg_class c on c.oid=a.attrelid "
                                       "join pg_type t on t.oid=a.atttypid "
                                       "where c.relnamespace=current_schema()::regnamespace "
                                       "and c.relkind in ('r','p') and a.attnum>0 and not a.attisdropped "
                                       "and (t.oid='bytea'::regtype or t.typbasetype='bytea'::regtype)"),
                        {}, result))
            return false;
        for (const adodb::Row &row : result.rows)
            columns->append({row.at(0).toString(), row.at(1).toString()});
        return true;
    }
    for (const auto &[table, type] : ListDatabaseTables(db)) {
        if (type != QLatin1String("TABLE"))
            continue;
        adodb::QueryResult result;
        if (!QueryBound(db, QStringLiteral("pragma table_info(%1)").arg(adodb::DbDriver::quoteIdentifier(table)),
                        {}, result))
            return false;
        for (const adodb::Row &row : result.rows) {
            const int declared = adodb::TypeFromDeclaration(row.at(2).toString()).type;
            if (declared == 0 || adodb::IsBinaryType(declared))
                columns->append({table, row.at(1).toString()});
        }
    }
    return true;
}

} // namespace

bool AnyRowNamesFile(CDbConnection &db, const QString &storedName)
{
    const auto connection = db.GetConnection();
    // A failed search inside an open transaction would end it on PostgreSQL.
    if (!db.IsOpen() || !connection || connection->transactionLevel() > 0)
        return true;
    const bool postgres = connection->engine() == adodb::Engine::Postgres;
    QList<QPair<QString, QString>> columns;
    if (!binaryColumns(db, postgres, &columns))
        return true;
    const QList<QVariant> forms = archivedForms(storedName);
    for (const auto &[table, column] : std::as_const(columns)) {
        const QString name = adodb::DbDriver::quoteIdentifier(column);
        const QString holds = postgres ? QStringLiteral("position(? in %1)>0").arg(name)
                                       : QStringLiteral("instr(%1,?)>0").arg(name);
        adodb::QueryResult found;
        if (!QueryBound(db,
                        QStringLiteral("select 1 from %1 where %2 or %2 limit 1")
                            .arg(adodb::DbDriver::quoteIdentifier(table), holds),
                        forms, found)
            || !found.rows.isEmpty())
            return true;
    }
    return false;
}
