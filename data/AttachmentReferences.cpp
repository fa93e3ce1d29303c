#include "data/AttachmentReferences.h"

#include "data/AttachmentFiles.h"
#include "data/BoundStatement.h"
#include "data/CArchive.h"
#include "data/CDbConnection.h"
#include "data/NodeDesignRequests.h"
#include "data/SystemTables.h"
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

// A column that may name a stored file: binary columns hold the archived COleFile, text columns
// the text "display name:stored name"; SQLite's columns without a declared type may hold either.
struct NamingColumn {
    QString table;
    QString column;
    bool binary = false;
    bool text = false;
};

// The columns of the database's tables that may name a stored file, read from the schema so that
// no column a session may not read is touched. The text columns of the system tables (which a
// session without the design right may not read whole) and PostgreSQL text columns too short for
// such a text are left out: no record's attachment is named there.
bool namingColumns(CDbConnection &db, bool postgres, QList<NamingColumn> *columns)
{
    if (postgres) {
        // The catalogue, not information_schema: it lists also the tables the role may not read.
        adodb::QueryResult result;
        if (!QueryBound(db,
                        QStringLiteral("select c.relname,a.attname,"
                                       "(t.oid='bytea'::regtype or t.typbasetype='bytea'::regtype) from pg_attribute a "
                                       "join pg_class c on c.oid=a.attrelid "
                                       "join pg_type t on t.oid=a.atttypid "
                                       "where c.relnamespace=current_schema()::regnamespace "
                                       "and c.relkind in ('r','p') and a.attnum>0 and not a.attisdropped "
                                       "and (t.oid='bytea'::regtype or t.typbasetype='bytea'::regtype "
                                       "or ((t.oid in ('text'::regtype,'varchar'::regtype,'bpchar'::regtype) "
                                       "or t.typbasetype in ('text'::regtype,'varchar'::regtype,'bpchar'::regtype)) "
                                       "and (a.atttypmod<0 or a.atttypmod-4>=?)))"),
                        {kShortestAttachmentText}, result))
            return false;
        for (const adodb::Row &row : result.rows) {
            const bool binary = row.at(2).toBool();
            if (binary || !IsSystemTable(row.at(0).toString()))
                columns->append({row.at(0).toString(), row.at(1).toString(), binary, !binary});
        }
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
            const adodb::DeclaredType declared = adodb::TypeFromDeclaration(row.at(2).toString());
            const bool binary = declared.type == 0 || adodb::IsBinaryType(declared.type);
            // SQLite keeps a text of any length in a column declared shorter.
            const bool text = (declared.type == 0 || adodb::IsTextType(declared.type)) && !IsSystemTable(table);
            if (binary || text)
                columns->append({table, row.at(1).toString(), binary, text});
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
    QList<NamingColumn> columns;
    if (!namingColumns(db, postgres, &columns))
        return true;
    const QList<QVariant> archived = archivedForms(storedName);
    for (const NamingColumn &column : std::as_const(columns)) {
        const QString name = adodb::DbDriver::quoteIdentifier(column.column);
        const QString holds = postgres ? QStringLiteral("position(? in %1)>0").arg(name)
                                       : QStringLiteral("instr(%1,?)>0").arg(name);
        QList<QVariant> forms;
        if (column.binary)
            forms += archived;
        if (column.text)
            forms.append(storedName);
        QStringList conditions;
        for (qsizetype i = 0; i < forms.size(); ++i)
            conditions.append(holds);
        adodb::QueryResult found;
        if (!QueryBound(db,
                        QStringLiteral("select 1 from %1 where %2 limit 1")
                            .arg(adodb::DbDriver::quoteIdentifier(column.table), conditions.join(QStringLiteral(" or "))),
                        forms, found)
            || !found.rows.isEmpty())
            return true;
    }
    return false;
}
