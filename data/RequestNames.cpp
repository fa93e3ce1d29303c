/*
 * Turns a table or column name that came as text into a quoted identifier taken from the
 * database's own catalogue, or into a refusal. The text is first split into one or two parts by a
 * small identifier parser; a table is then looked up with an engine-specific query that binds the
 * name as a value, and the answer is kept on the connection's driver under its schema stamp.
 * Columns are matched against the fields of a record set that is already open, so a table has to
 * be resolved and opened before its columns can be checked.
 */
#include "data/RequestNames.h"

#include "data/BoundStatement.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/DbDriver.h"

#include <QStringList>

#include <optional>

using adodb::DbDriver;

namespace {

// One part of a name: its text without quotes, and whether it was quoted.
struct NamePart {
    QString text;
    bool quoted = false;
};

bool isNameStart(QChar c)
{
    // Every UTF-16 unit from 0x80 up counts as a letter, so Chinese names need no quotes.
    return c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c.unicode() >= 0x80;
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

// The parts of "name" or "schema.name" as the engine's grammar reads an identifier (plain, or in
// double quotes with "" inside; SQLite also [..] and `..`); none when the text is anything else.
std::optional<QList<NamePart>> splitName(const QString &text, adodb::Engine engine)
{
    const QString name = text.trimmed();
    QList<NamePart> parts;
    qsizetype i = 0;
    while (true) {
        // Blanks around a part or the dot are skipped, so "a . b" reads like "a.b". Text that ends
        // here, as in "a." or an empty name, is refused.
        while (i < name.size() && name.at(i).isSpace())
            ++i;
        if (i >= name.size())
            return std::nullopt;
        NamePart part;
        const QChar open = name.at(i);
        const bool sqlite = engine == adodb::Engine::Sqlite;
        if (open == u'"' || (sqlite && (open == u'[' || open == u'`'))) {
            const QChar close = open == u'[' ? u']' : open;
            part.quoted = true;
            ++i;
            while (true) {
                if (i >= name.size())
                    return std::nullopt;
                if (name.at(i) == close) {
                    // A doubled closing quote stands for one such character: "a""b" in quotes
                    // gives a"b. A closing ] has no doubled form and ends the part at once.
                    if (close != u']' && i + 1 < name.size() && name.at(i + 1) == close) {
                        part.text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part.text += name.at(i++);
            }
            // An empty quoted part is refused, and so is one holding a NUL character, which an
            // identifier cannot carry.
            if (part.text.isEmpty() || part.text.contains(QChar(0)))
                return std::nullopt;
        } else {
            if (!isNameStart(open))
                return std::nullopt;
            const qsizetype start = i;
            while (i < name.size() && isNameChar(name.at(i)))
                ++i;
            part.text = name.mid(start, i - start);
        }
        parts.append(part);
        while (i < name.size() && name.at(i).isSpace())
            ++i;
        if (i >= name.size())
            break;
        // After a part only a dot may follow, and only after the first: "a.b.c" stops at the
        // second dot with two parts already read, and "a b" stops at the b.
        if (name.at(i) != u'.' || parts.size() == 2)
            return std::nullopt;
        ++i;
    }
    return parts;
}

QString noTableText(const QString &name)
{
    return QStringLiteral("数据库中没有数据表%1,没有执行任何语句").arg(name);
}

// PostgreSQL resolves the name itself (search path, folding, quoting): the text, checked to be a
// name, goes to to_regclass as a value.
QString postgresTable(CDbConnection &db, const QList<NamePart> &parts, bool *failed, QString *bare)
{
    QStringList written;
    // A plain part stays unquoted so that the engine folds it: Orders is looked up as orders,
    // while a part that was quoted keeps its case.
    for (const NamePart &part : parts)
        written.append(part.quoted ? DbDriver::quoteIdentifier(part.text) : part.text);
    adodb::QueryResult found;
    if (!QueryBound(db,
                    QStringLiteral("select n.nspname, c.relname from pg_class c "
                                   "join pg_namespace n on n.oid = c.relnamespace where c.oid = to_regclass(?) "
                                   "and c.relkind in ('r', 'p', 'v', 'm', 'f')"),
                    {written.join(u'.')}, found)) {
        *failed = true;
        return {};
    }
    // to_regclass gives null for an unknown name, so no row comes back; *failed stays false, which
    // lets the caller tell "no such table" from a query that failed. The relkind list also leaves
    // out indexes and sequences.
    if (found.rows.isEmpty())
        return {};
    const adodb::Row &row = found.rows.first();
    *bare = row.value(1).toString();
    // Always with its schema: the name then stays the table found, whatever search path a later
    // statement of the session runs under.
    return DbDriver::quoteIdentifier(row.value(0).toString()) + u'.' + DbDriver::quoteIdentifier(*bare);
}

// SQLite: the files of the connection in the order the engine looks an unqualified name up in
// (temporary tables, the main file, attached files), each asked for a table of the name.
QString sqliteTable(CDbConnection &db, const QList<NamePart> &parts, bool *failed, QString *bare)
{
    adodb::QueryResult files;
    if (!QueryBound(db, QStringLiteral("pragma database_list"), {}, files)) {
        *failed = true;
        return {};
    }
    QStringList schemas;
    for (const adodb::Row &row : std::as_const(files.rows)) {
        const QString schema = row.value(1).toString();
        if (parts.size() == 2 && schema.compare(parts.first().text, Qt::CaseInsensitive) != 0)
            continue;
        if (schema.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
            schemas.prepend(schema);
        else
            schemas.append(schema);
    }
    for (const QString &schema : std::as_const(schemas)) {
        adodb::QueryResult found;
        if (!QueryBound(db,
                        QStringLiteral("select name from %1.sqlite_master where type in ('table', 'view') "
                                       "and name = ? collate nocase")
                            .arg(DbDriver::quoteIdentifier(schema)),
                        {parts.last().text}, found)) {
            *failed = true;
            return {};
        }
        if (found.rows.isEmpty())
            continue;
        *bare = found.rows.first().value(0).toString();
        const QString table = DbDriver::quoteIdentifier(*bare);
        // The schema is written only if the request gave one: t becomes "t", and main.t becomes
        // "main"."t".
        return parts.size() == 2 ? DbDriver::quoteIdentifier(schema) + u'.' + table : table;
    }
    return {};
}

} // namespace

QString CatalogTable(CDbConnection &db, const QString &name, QString *reason, QString *bareName)
{
    QString bare;
    const adodb::Engine engine = db.GetEngine();
    const std::optional<QList<NamePart>> parts = splitName(name, engine);
    if (!parts) {
        if (reason)
            *reason = noTableText(name);
        return {};
    }
    // Asked once per name while the schema stays as it was: a save would otherwise ask before
    // its statement, its refreshing select and its text-message rules.
    const auto connection = db.GetConnection();
    adodb::DbDriver *driver = connection ? connection->driver() : nullptr;
    // Read before the lookup, so that the answer is kept under the stamp that held when the
    // catalogue was asked.
    const QString stamp = driver ? driver->schemaStamp() : QString();
    if (driver)
        if (const std::optional<DbDriver::CatalogName> kept = driver->keptCatalogName(name, stamp)) {
            if (bareName)
                *bareName = kept->bare;
            return kept->quoted;
        }
    bool failed = false;
    // Any engine other than PostgreSQL takes the SQLite lookup.
    const QString table = engine == adodb::Engine::Postgres ? postgresTable(db, *parts, &failed, &bare)
                                                            : sqliteTable(db, *parts, &failed, &bare);
    if (bareName)
        *bareName = bare;
    // Only a table that was found is kept: a missing name or a failed query is asked again next
    // time, so a table created later is not hidden by an old refusal.
    if (driver && !table.isEmpty())
        driver->keepCatalogName(name, {table, bare}, stamp);
    if (table.isEmpty() && reason)
        *reason = failed ? db.GetLastError() : noTableText(name);
    return table;
}

QString CatalogColumn(CADORecordset &table, const QString &name, const QString &tableName, QString *reason)
{
    QString wanted = name.trimmed();
    // The SQLite grammar is used for either engine because it accepts all the quote forms, so [Id]
    // gives Id. Text that does not parse as a single part, such as unit price, is compared as it
    // stands.
    if (const auto parts = splitName(wanted, adodb::Engine::Sqlite); parts && parts->size() == 1)
        wanted = parts->first().text;
    int match = -1;
    for (int i = 0; i < table.GetFieldCount(); ++i) {
        const QString column = table.GetFieldName(i);
        // An exact match ends the search; otherwise the first match ignoring case holds. With
        // columns ID and id, "id" first notes index 0, then takes index 1, while "Id" stays with
        // 0.
        if (column == wanted) {
            match = i;
            break;
        }
        if (match < 0 && column.compare(wanted, Qt::CaseInsensitive) == 0)
            match = i;
    }
    if (match >= 0 && !wanted.isEmpty())
        return DbDriver::quoteIdentifier(table.GetFieldName(match));
    if (reason)
        *reason = QStringLiteral("%1不是数据表%2的字段,没有执行任何语句").arg(name, tableName);
    return {};
}

bool OpenCatalogTable(CDbConnection &db, CADORecordset &recordset, const QString &name, QString *quoted,
                      QString *reason)
{
    QString refusal;
    *quoted = CatalogTable(db, name, &refusal);
    if (quoted->isEmpty()) {
        db.SetLastError(refusal);
        if (reason)
            *reason = refusal;
        return false;
    }
    // The condition is never true, so the select brings the table's fields without reading its
    // rows. The record set stays open on success, ready for CatalogColumn.
    if (recordset.OpenOne(QStringLiteral("select * from %1 where 1=2").arg(*quoted)) && recordset.IsOpen())
        return true;
    if (reason)
        *reason = db.GetLastError();
    return false;
}
