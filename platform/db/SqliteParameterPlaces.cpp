/*
 * Finds out what each bound value meets in a statement and turns it into the value to bind there.
 * SqliteProgram lists the engine's instructions, and SqliteCursorSources gives the column types
 * behind the b-trees they open. The parameter kinds worked out from these come back to
 * PlaceParameters, which converts the values. ParametersNeedPlaces tells beforehand whether any
 * value depends on its place. The schema is read once and kept until the stamp changes.
 */
#include "platform/db/SqliteParameterPlaces.h"

#include "platform/NumberReading.h"
#include "platform/db/DbDriver.h"
#include "platform/db/DbValue.h"

#include <sqlite3.h>

#include <algorithm>

namespace adodb {

namespace parameter_places {

QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text) : QString();
}

// Steps the statement text to its end, each row to row; false when it cannot be prepared.
template <typename Row>
bool eachRow(sqlite3 *db, const QString &sql, Row row)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // A text with nothing but blanks or a comment prepares without error to a null statement, so
    // both results are tested.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return false;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        row(stmt);
    sqlite3_finalize(stmt);
    return true;
}

quint64 treeKey(int database, int rootPage)
{
    // The database goes in the upper 32 bits and the root page in the lower: database 1, page 5
    // gives 4294967301. The casts through quint32 keep a negative number from spreading its sign
    // over the other half.
    return (quint64(quint32(database)) << 32) | quint32(rootPage);
}

// What a text of the program's own is beside a number column, when SQLite's number affinity would
// keep it as text: an empty or blank one NULL, one the one number reading takes ("１２") that
// number. None for any other value.
std::optional<QVariant> numberSqliteKeepsAsText(const QVariant &value)
{
    // Only a plain QString is looked at here; a designer's text or a typed parameter is another
    // metatype and gives none.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.trimmed().isEmpty())
        return QVariant::fromValue(DecimalText{});
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    // ASCII text is left to the engine, whose affinity turns "12" into 12 by itself and keeps
    // "abc" as text.
    if (ascii)
        return std::nullopt;
    const platform::NumberReading reading = platform::ReadTypedNumber(text);
    if (reading.verdict != platform::NumberReading::Number)
        return std::nullopt;
    return QVariant::fromValue(DecimalText{reading.ascii});
}

} // namespace parameter_places


QList<ProgramOp> SqliteProgram(sqlite3 *db, sqlite3_stmt *stmt, bool *complete)
{
    QList<ProgramOp> ops;
    *complete = true;
    const char *sql = sqlite3_sql(stmt);
    // A statement without text, or one that is an EXPLAIN already, gives an empty program that
    // still counts as complete.
    if (!sql || sqlite3_stmt_isexplain(stmt))
        return ops;
    const QByteArray explain = QByteArrayLiteral("EXPLAIN ") + sql;
    sqlite3_stmt *listing = nullptr;
    // The length includes the terminating zero, which spares SQLite a copy of the text.
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()) + 1, &listing, nullptr) != SQLITE_OK
        || !listing) {
        sqlite3_finalize(listing);
        *complete = false;
        return ops;
    }
    // The instructions' names, each kept once however often it stands.
    QHash<QByteArray, QByteArray> names;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(listing)) == SQLITE_ROW) {
        ProgramOp op;
        // EXPLAIN's columns are the address, the opcode, p1, p2, p3, p4 and p5, numbered 0 to 6;
        // p4 may be NULL and then keeps its default.
        op.address = sqlite3_column_int(listing, 0);
        const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(listing, 1)));
        auto known = names.constFind(name);
        if (known == names.constEnd())
            known = names.insert(name, name);
        op.code = *known;
        op.p1 = sqlite3_column_int(listing, 2);
        op.p2 = sqlite3_column_int(listing, 3);
        op.p3 = sqlite3_column_int(listing, 4);
        if (const auto *p4 = reinterpret_cast<const char *>(sqlite3_column_text(listing, 5)))
            op.p4 = p4;
        op.p5 = sqlite3_column_int(listing, 6);
        ops.append(op);
    }
    // A listing cut short (an interrupt) is no program to read.
    *complete = rc == SQLITE_DONE;
    sqlite3_finalize(listing);
    return ops;
}

// Gives one kind for each value, Free ones included, so that the position in the result is the
// position of the parameter.
std::vector<ValueKind> BoundValueKinds(const QList<QVariant> &values)
{
    std::vector<ValueKind> kinds;
    kinds.reserve(std::size_t(values.size()));
    for (const QVariant &bound : values) {
        // A TypedParam is judged by the value it wraps, not by the wrapper.
        const QVariant value = bound.typeId() == qMetaTypeId<TypedParam>() ? bound.value<TypedParam>().value : bound;
        ValueKind kind = ValueKind::Free;
        switch (value.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::Long: case QMetaType::Double: case QMetaType::Float:
            kind = ValueKind::Number;
            break;
        case QMetaType::Bool:
            kind = ValueKind::Boolean;
            break;
        case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime:
            kind = ValueKind::Temporal;
            break;
        default:
            // A DecimalText with empty text stands for NULL, so it stays Free like other NULLs.
            if (value.typeId() == qMetaTypeId<DecimalText>() && !value.value<DecimalText>().text.isEmpty())
                kind = ValueKind::Number;
        }
        kinds.push_back(kind);
    }
    return kinds;
}

bool ParametersNeedPlaces(const QList<QVariant> &values)
{
    // A blank text counts too: its result is an optional holding a NULL number, which is still a
    // value here.
    return std::any_of(values.begin(), values.end(), [](const QVariant &value) {
        return IsDesignedText(value) || parameter_places::numberSqliteKeepsAsText(value);
    });
}

// Works in two passes, because whether a designer's text in a group is a number depends on the
// group's other members: the first pass judges and counts the groups, the second converts. An
// empty result for values that were not empty means a refusal.
QList<QVariant> PlaceParameters(const std::vector<ParameterKind> &kinds, const QList<QVariant> &values,
                                QString *refusal)
{
    QList<QVariant> placed = values;
    // The kinds may be fewer than the values; those past the end get a default ParameterKind.
    const auto kindOf = [&](qsizetype i) {
        return std::size_t(i) < kinds.size() ? kinds[std::size_t(i)] : ParameterKind{};
    };
    // Designer's texts that meet only one another: numbers when every one of them reads as one.
    QHash<int, bool> groupNumbers;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const ParameterKind kind = kindOf(i);
        if (!IsDesignedText(values.at(i)) || kind.kind != ValueKind::Free || kind.group < 0)
            continue;
        // One text that is no number makes its whole group text: "5" and "12" compare as numbers,
        // while "5" and "abc" both stay texts. Mixing the two would compare values of different
        // storage classes, where SQLite puts any number before any text.
        const bool number = platform::ReadTypedNumber(values.at(i).value<DesignedText>().text).verdict
            == platform::NumberReading::Number;
        const auto it = groupNumbers.find(kind.group);
        if (it == groupNumbers.end())
            groupNumbers.insert(kind.group, number);
        else
            *it = *it && number;
    }
    // A group of one stays text: a value alone with nothing that types it is a text to PostgreSQL.
    QHash<int, int> groupSizes;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (IsDesignedText(values.at(i)) && kindOf(i).kind == ValueKind::Free && kindOf(i).group >= 0)
            ++groupSizes[kindOf(i).group];
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        const ParameterKind kind = kindOf(i);
        if (IsDesignedText(value)) {
            const DesignedText designed = value.value<DesignedText>();
            ValueKind place = kind.kind;
            // Looking up a group that was not counted gives size 0, so a text without a group
            // keeps its Free kind.
            if (place == ValueKind::Free && groupSizes.value(kind.group) > 1 && groupNumbers.value(kind.group))
                place = ValueKind::Number;
            const PlacedText out = PlaceDesignedText(designed, place, kind.place);
            if (!out.refusal.isEmpty()) {
                if (refusal)
                    *refusal = out.refusal;
                return {};
            }
            placed[i] = out.value;
            continue;
        }
        // Beside a number or yes/no column, "１２" becomes the number 12 and a blank text NULL.
        // Beside a date only the blank text changes; a number written there stays the text it was.
        if (kind.kind == ValueKind::Number || kind.kind == ValueKind::NumberOrDate || kind.kind == ValueKind::Boolean
            || kind.kind == ValueKind::Temporal)
            if (const std::optional<QVariant> number = parameter_places::numberSqliteKeepsAsText(value))
                if (kind.kind != ValueKind::Temporal || value.toString().trimmed().isEmpty())
                    placed[i] = *number;
    }
    return placed;
}

CursorSource SqliteCursorSources::source(sqlite3 *db, const QString &schemaStamp, int database, int rootPage)
{
    // An empty stamp cannot show that the schema is unchanged, so it drops everything kept and
    // reads again. The databases, trees and sources go together, since a schema change can give a
    // root page to another table.
    if (schemaStamp.isEmpty() || schemaStamp != m_stamp) {
        m_stamp = schemaStamp;
        m_rootsRead = false;
        m_databases.clear();
        m_trees.clear();
        m_sources.clear();
    }
    const quint64 key = parameter_places::treeKey(database, rootPage);
    auto it = m_sources.constFind(key);
    // A b-tree without a known source is kept as well, as an empty CursorSource, so it is not
    // looked up again under the same stamp.
    if (it == m_sources.constEnd())
        it = m_sources.insert(key, read(db, database, rootPage));
    return *it;
}

void SqliteCursorSources::readRoots(sqlite3 *db)
{
    m_rootsRead = true;
    parameter_places::eachRow(db, QStringLiteral("pragma database_list"),
            [this](sqlite3_stmt *stmt) { m_databases.insert(sqlite3_column_int(stmt, 0), parameter_places::columnText(stmt, 1)); });
    // The database list is complete before this loop starts, so the map does not change while it
    // is walked. Views, triggers and virtual tables have no b-tree of their own, and the rootpage
    // condition leaves them out. The schema table does not list itself, so a cursor on it finds no
    // tree.
    for (auto it = m_databases.constBegin(); it != m_databases.constEnd(); ++it) {
        const int database = it.key();
        parameter_places::eachRow(db,
                QStringLiteral("select type, name, tbl_name, rootpage, sql from %1.sqlite_master where rootpage > 0")
                    .arg(DbDriver::quoteIdentifier(it.value())),
                [&](sqlite3_stmt *stmt) {
                    Tree tree{parameter_places::columnText(stmt, 0), parameter_places::columnText(stmt, 1), parameter_places::columnText(stmt, 2), false};
                    // simplified() turns line breaks and runs of blanks into single spaces, so the
                    // words are found however the statement was laid out.
                    tree.withoutRowid = tree.type == QLatin1String("table")
                        && parameter_places::columnText(stmt, 4).simplified().contains(QLatin1String("without rowid"), Qt::CaseInsensitive);
                    m_trees.insert(parameter_places::treeKey(database, sqlite3_column_int(stmt, 3)), tree);
                });
    }
}

CursorSource SqliteCursorSources::read(sqlite3 *db, int database, int rootPage)
{
    if (!m_rootsRead)
        readRoots(db);
    const auto tree = m_trees.constFind(parameter_places::treeKey(database, rootPage));
    // A WITHOUT ROWID table is stored as an index with its primary key columns first, so the
    // declared column order would give types to the wrong positions; it gets an empty source
    // instead.
    if (tree == m_trees.constEnd() || tree->withoutRowid)
        return {};
    const QString schema = DbDriver::quoteIdentifier(m_databases.value(database));
    // The table's columns in the order its records store them: generated virtual columns last.
    struct Column {
        QString name;
        QString type;
        bool isVirtual = false;
    };
    QList<Column> columns;
    // table_xinfo also lists generated columns, which table_info omits; its hidden field is 2 for
    // a virtual one and 3 for a stored one. Without them the positions in this list would not
    // match the column numbers that index_xinfo reports.
    parameter_places::eachRow(db, QStringLiteral("pragma %1.table_xinfo(%2)").arg(schema, DbDriver::quoteIdentifier(tree->table)),
            [&](sqlite3_stmt *stmt) {
                columns.append({tree->table + u'.' + parameter_places::columnText(stmt, 1), parameter_places::columnText(stmt, 2),
                                sqlite3_column_int(stmt, 6) == 2});
            });
    CursorSource source;
    if (tree->type == QLatin1String("table")) {
        source.kind = CursorSource::Table;
        // With columns a, b (virtual) and c, the first round adds a and c and the second adds b,
        // giving a, c, b.
        for (const bool virtualColumns : {false, true})
            for (const Column &column : std::as_const(columns))
                if (column.isVirtual == virtualColumns) {
                    source.names.append(column.name);
                    source.declaredTypes.append(column.type);
                }
        return source;
    }
    source.kind = CursorSource::Index;
    // index_xinfo lists the row id that ends each index record as well as the key columns, so the
    // source covers the whole record. An index on b and lower(a) gives the type of b, an empty
    // type and INTEGER.
    parameter_places::eachRow(db, QStringLiteral("pragma %1.index_xinfo(%2)").arg(schema, DbDriver::quoteIdentifier(tree->name)),
            [&](sqlite3_stmt *stmt) {
                const int cid = sqlite3_column_int(stmt, 1);
                if (cid >= 0 && cid < columns.size()) {
                    source.names.append(columns.at(cid).name);
                    source.declaredTypes.append(columns.at(cid).type);
                } else {
                    // The row id (-1), or an expression (-2) whose type is not declared.
                    source.names.append(tree->table + QStringLiteral(".rowid"));
                    source.declaredTypes.append(cid == -1 ? QStringLiteral("INTEGER") : QString());
                }
            });
    return source;
}

} // namespace adodb
