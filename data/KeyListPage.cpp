#include "data/KeyListPage.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/PagedKeyCache.h"
#include "data/SortedRangePage.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlNormaliser.h"
#include "foundation/SafeLiteral.h"
#include "platform/TextMemo.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <optional>

using namespace adodb;

namespace {

// The largest page and list this path takes.
constexpr qint64 kMaxPageRows = 10000;
constexpr qsizetype kMaxKeys = 2000000;     // 16 MB of integer keys
constexpr qsizetype kMaxTextKeys = 500000; // text keys take some 50 bytes each

struct Word {
    QString lower;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The words outside literals, comments and parentheses; `bad` is set when a ";" or an unbalanced
// parenthesis is met.
QList<Word> topLevelWords(const QString &sql, bool *bad)
{
    QList<Word> words;
    const QList<bool> code = PortableSqlCodeMask(sql);
    int depth = 0;
    *bad = code.size() != sql.size();
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (!code.value(i)) {
            ++i;
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                *bad = true;
        } else if (c == u';') {
            *bad = true;
        } else if (c == u'[') {
            // An Access-style quoted name: one word.
            const qsizetype close = sql.indexOf(u']', i);
            i = close < 0 ? sql.size() : close + 1;
            continue;
        } else if ((c.isLetter() || c == u'_')
                   && (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == u'_'))) {
            qsizetype j = i;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            if (depth == 0)
                words.append(Word{sql.mid(i, j - i).toLower(), i, j});
            i = j;
            continue;
        }
        ++i;
    }
    if (depth != 0)
        *bad = true;
    return words;
}

// Splits at the commas outside literals and parentheses.
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    const QList<bool> code = PortableSqlCodeMask(text);
    if (code.size() != text.size())
        return {QString()};
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!code.value(i))
            continue;
        const QChar c = text.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            parts.append(text.mid(from, i - from).trimmed());
            from = i + 1;
        }
    }
    parts.append(text.mid(from).trimmed());
    return parts;
}

const QString kIdent = QStringLiteral(R"((?:[\p{L}_][\p{L}\p{N}_]*|\[[^\]]+\]|"[^"]+"))");

// A select list of plain column references: the result columns then carry the table's own names,
// so that ORDER BY means the same on the table alone, and no row depends on another row.
bool isPlainSelectList(const QString &list)
{
    static const QRegularExpression item(
        QStringLiteral(R"(^(?:%1\s*\.\s*)?(?:%1|\*)$)").arg(kIdent));
    for (const QString &part : splitTopLevel(list))
        if (!item.match(part).hasMatch())
            return false;
    return true;
}

// The value of a LIMIT or OFFSET text of digits, + - * / and parentheses, in integers as the
// engines count (division cuts toward zero). False for anything else.
class IntegerExpression {
public:
    explicit IntegerExpression(const QString &text) : m_text(text) {}
    bool Evaluate(qint64 *value)
    {
        if (!sum(value))
            return false;
        skipSpace();
        return m_at == m_text.size();
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }
    bool take(QChar c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text.at(m_at) == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool sum(qint64 *value)
    {
        if (!product(value))
            return false;
        for (;;) {
            qint64 right = 0;
            if (take(u'+')) {
                if (!product(&right))
                    return false;
                *value += right;
            } else if (take(u'-')) {
                if (!product(&right))
                    return false;
                *value -= right;
            } else {
                return true;
            }
            if (qAbs(*value) > kLimit)
                return false;
        }
    }
    bool product(qint64 *value)
    {
        if (!factor(value))
            return false;
        for (;;) {
            qint64 right = 0;
            if (take(u'*')) {
                if (!factor(&right) || qMulOverflow(*value, right, value))
                    return false;
            } else if (take(u'/')) {
                if (!factor(&right) || right == 0)
                    return false;
                *value /= right;
            } else {
                return true;
            }
            if (qAbs(*value) > kLimit)
                return false;
        }
    }
    bool factor(qint64 *value)
    {
        if (take(u'-')) {
            if (!factor(value))
                return false;
            *value = -*value;
            return true;
        }
        if (take(u'('))
            return sum(value) && take(u')');
        skipSpace();
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text.at(m_at).isDigit() && m_at - start < 12)
            ++m_at;
        bool ok = false;
        *value = m_text.mid(start, m_at - start).toLongLong(&ok);
        return ok;
    }

    static constexpr qint64 kLimit = Q_INT64_C(1) << 40;
    QString m_text;
    qsizetype m_at = 0;
};

} // namespace

QString CatalogName(const QString &table)
{
    QStringList parts;
    for (QString part : table.split(u'.')) {
        part = part.trimmed();
        static const QRegularExpression plainWord(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_]*$)"));
        if (part.startsWith(u'[') && part.endsWith(u']')) {
            part = part.mid(1, part.size() - 2);
            if (!plainWord.match(part).hasMatch())
                part = DbDriver::quoteIdentifier(part);
        }
        parts.append(part);
    }
    return parts.join(u'.');
}

namespace {

// SQLite's rowid under the first of its names that no column of the table takes: a column named
// "rowid" (or "_rowid_", "oid") hides the rowid under that name. Empty when every name is taken.
QString sqliteRowidName(AdoConnection &connection, const KeyListStatement &parts)
{
    // The table's name and schema as the catalog holds them, without their quotes.
    QStringList name;
    for (QString part : parts.Table.split(u'.')) {
        part = part.trimmed();
        const bool quoted = (part.startsWith(u'[') && part.endsWith(u']'))
            || (part.startsWith(u'"') && part.endsWith(u'"'));
        if (quoted && part.size() >= 2)
            part = part.mid(1, part.size() - 2);
        name.prepend(part);
    }
    const DbDriver &driver = *connection.driver();
    const QString sql = QStringLiteral("select lower(name) from pragma_table_xinfo(%1%2)")
                            .arg(driver.placeholder(1),
                                 name.size() > 1 ? QStringLiteral(", ") + driver.placeholder(2) : QString());
    QList<QVariant> bound;
    for (const QString &part : std::as_const(name))
        bound.append(part);
    QStringList taken;
    for (const Row &row : connection.executeBound(sql, bound).rows)
        taken.append(row.value(0).toString());
    for (const QString &alias :
         {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")})
        if (!taken.contains(alias))
            return alias;
    return {};
}

} // namespace

QString KeyReference(AdoConnection &connection, const KeyListStatement &parts, bool *integer,
                     KeptKey kept)
{
    *integer = true;
    DbDriver &driver = *connection.driver();
    const bool postgres = connection.engine() == Engine::Postgres;
    // The catalogue is asked once per table while the schema stays as it was. PostgreSQL cannot
    // tell of a schema change made outside this process (a key dropped or moved by another
    // program): there only a key found is kept, and only for the engine's own pages; a table
    // without a key is asked again, so that a key a designer adds is used at once.
    const QString stamp = driver.schemaStamp();
    if (kept == KeptKey::Use || !postgres)
        if (const std::optional<DbDriver::TableKey> known = driver.keptTableKey(parts.Table, stamp)) {
            *integer = known->integer;
            return known->column.isEmpty() ? QString() : parts.Qualifier + u'.' + known->column;
        }
    if (!postgres) {
        const QString rowid = sqliteRowidName(connection, parts);
        driver.keepTableKey(parts.Table, {rowid, true}, stamp);
        return rowid.isEmpty() ? QString() : parts.Qualifier + u'.' + rowid;
    }
    const QueryResult key = connection.execute(
        QStringLiteral("select a.attname, a.atttypid::int in (20, 21, 23), a.atttypid::int in "
                       "(20, 21, 23, 25, 1042, 1043) from pg_index i join pg_attribute a on "
                       "a.attrelid = i.indrelid and a.attnum = any(i.indkey) where "
                       "i.indisprimary and i.indrelid = to_regclass(%1)")
            .arg(SqlStringLiteral(CatalogName(parts.Table))));
    // Integer and text keys only: their values make literals of the same meaning.
    if (key.rows.size() != 1 || !key.rows.first().value(2).toBool())
        return {};
    *integer = key.rows.first().value(1).toBool();
    const QString column = DbDriver::quoteIdentifier(key.rows.first().value(0).toString());
    driver.keepTableKey(parts.Table, {column, *integer}, stamp);
    return parts.Qualifier + u'.' + column;
}

namespace {

std::shared_ptr<PagedKeyList> buildKeyList(AdoConnection &connection,
                                           const KeyListStatement &parts, const QString &key,
                                           bool integerKey)
{
    QString sql = QStringLiteral("select ") + key + QStringLiteral(" from ") + parts.From;
    if (!parts.Where.isEmpty())
        sql += QStringLiteral(" where ") + parts.Where;
    sql += QStringLiteral(" order by ") + parts.OrderBy + QStringLiteral(", ") + key;
    const bool postgres = connection.engine() == Engine::Postgres;
    // Integer keys of PostgreSQL come as one text: a million rows through the driver take
    // longer than the sort. The aggregate reads the ordered subquery in its order.
    const bool joined = postgres && integerKey;
    if (joined)
        sql = QStringLiteral("select string_agg(lumo_key::text, ',') from (") + sql
            + QStringLiteral(") lumo_keys(lumo_key)");
    QueryResult result;
    if (postgres) {
        // All the rows leave the sort: the planner's default costs keep that sort on one worker,
        // which takes twice as long as the parallel one.
        connection.execute(QStringLiteral("set parallel_setup_cost = 0"));
        connection.execute(QStringLiteral("set parallel_tuple_cost = 0"));
        try {
            result = connection.execute(sql);
        } catch (const DbError &) {
            connection.execute(QStringLiteral("reset parallel_setup_cost"));
            connection.execute(QStringLiteral("reset parallel_tuple_cost"));
            throw;
        }
        connection.execute(QStringLiteral("reset parallel_setup_cost"));
        connection.execute(QStringLiteral("reset parallel_tuple_cost"));
    } else {
        result = connection.execute(sql);
    }
    if (result.rows.size() > kMaxKeys)
        return nullptr;
    auto list = std::make_shared<PagedKeyList>();
    if (joined) {
        const QString text = result.rows.value(0).value(0).toString();
        if (text.isEmpty())
            return list;
        const QStringView view(text);
        const qsizetype count = view.count(u',') + 1;
        if (count > kMaxKeys)
            return nullptr;
        list->Numbers.reserve(size_t(count));
        for (const QStringView part : view.tokenize(u',')) {
            bool ok = false;
            list->Numbers.push_back(part.toLongLong(&ok));
            if (!ok)
                return nullptr;
        }
        return list;
    }
    for (const Row &row : result.rows)
        if (!IsIntegerValue(row.value(0))) {
            list->Numeric = false;
            break;
        }
    if (list->Numeric) {
        list->Numbers.reserve(size_t(result.rows.size()));
        for (const Row &row : result.rows)
            list->Numbers.push_back(row.value(0).toLongLong());
    } else {
        if (result.rows.size() > kMaxTextKeys)
            return nullptr;
        list->Literals.reserve(result.rows.size());
        for (const Row &row : result.rows) {
            if (IsDbEmptyOrNull(row.value(0))
                || !(IsIntegerValue(row.value(0)) || row.value(0).typeId() == QMetaType::QString))
                return nullptr;
            list->Literals.append(IsIntegerValue(row.value(0)) ? row.value(0).toString()
                                                               : SqlStringLiteral(row.value(0).toString()));
        }
    }
    return list;
}

} // namespace

bool KeyListPays(AdoConnection &connection, const QString &statement)
{
    if (connection.engine() == Engine::Postgres) {
        static const QRegularExpression sortNode(QStringLiteral(R"(^\s*(->\s*)?(Incremental )?Sort\b)"));
        const QueryResult plan = connection.execute(QStringLiteral("explain ") + statement);
        for (const Row &row : plan.rows)
            if (sortNode.match(row.value(0).toString()).hasMatch())
                return true;
        return false;
    }
    const QueryResult plan = connection.execute(QStringLiteral("explain query plan ") + statement);
    bool sorts = false;
    for (const Row &row : plan.rows) {
        const QString detail = row.value(row.size() - 1).toString();
        if (detail.contains(QLatin1String("INDEX")))
            return false;
        sorts = sorts || detail.contains(QLatin1String("ORDER BY"));
    }
    return sorts;
}

QString KeysPageStatement(const KeyListStatement &parts, const QString &key, const QStringList &keys)
{
    QString condition = QStringLiteral("1=0");
    QString order;
    if (!keys.isEmpty()) {
        order = QStringLiteral("case ") + key;
        for (qsizetype i = 0; i < keys.size(); ++i)
            order += QStringLiteral(" when %1 then %2").arg(keys.at(i)).arg(i);
        order += QStringLiteral(" end, ");
        condition = key + QStringLiteral(" in (") + keys.join(u',') + u')';
    }
    QString sql = QStringLiteral("select ") + parts.SelectList + QStringLiteral(" from ") + parts.From
        + QStringLiteral(" where ");
    if (!parts.Where.isEmpty())
        sql += u'(' + parts.Where + QStringLiteral(") and ");
    return sql + condition + QStringLiteral(" order by ") + order + parts.OrderBy;
}

namespace {

// The page's rows by their keys, in list order.
QString pageStatement(const KeyListStatement &parts, const QString &key, const PagedKeyList &list,
                      qint64 offset, qint64 limit)
{
    const qint64 end = qMin<qint64>(offset + limit, list.Size());
    QStringList keys;
    for (qint64 i = offset; i < end; ++i)
        keys.append(list.Literal(i));
    return KeysPageStatement(parts, key, keys);
}

bool isSingleSelect(const QString &statement)
{
    QString sql = statement.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.chopped(1).trimmed();
    bool bad = false;
    const QList<Word> words = topLevelWords(sql, &bad);
    if (bad || words.isEmpty() || words.first().lower != QLatin1String("select")
        || words.first().start != 0)
        return false;
    for (const Word &word : words)
        if (word.lower == QLatin1String("into"))
            return false;
    return true;
}

KeyListStatement parseKeyListStatement(const QString &statement)
{
    KeyListStatement parts;
    QString sql = statement.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.chopped(1).trimmed();
    bool bad = false;
    const QList<Word> words = topLevelWords(sql, &bad);
    if (bad || words.isEmpty() || words.first().lower != QLatin1String("select")
        || words.first().start != 0)
        return {};
    static const QStringList refused = {
        QStringLiteral("distinct"), QStringLiteral("all"),       QStringLiteral("group"),
        QStringLiteral("having"),   QStringLiteral("union"),     QStringLiteral("intersect"),
        QStringLiteral("except"),   QStringLiteral("window"),    QStringLiteral("join"),
        QStringLiteral("fetch"),    QStringLiteral("into"),      QStringLiteral("values"),
        QStringLiteral("select"),   QStringLiteral("top"),       QStringLiteral("for")};
    qsizetype from = -1, where = -1, order = -1, limit = -1, offset = -1;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString &w = words.at(i).lower;
        if (refused.contains(w))
            return {};
        auto once = [&](qsizetype &slot) {
            if (slot >= 0)
                bad = true;
            slot = i;
        };
        if (w == QLatin1String("from"))
            once(from);
        else if (w == QLatin1String("where"))
            once(where);
        else if (w == QLatin1String("order"))
            once(order);
        else if (w == QLatin1String("limit"))
            once(limit);
        else if (w == QLatin1String("offset"))
            once(offset);
    }
    if (bad || from < 0 || order < 0 || limit < 0 || offset < 0 || !(from < order)
        || !(order < limit) || !(limit < offset) || (where >= 0 && !(from < where && where < order))
        || order + 1 >= words.size() || words.at(order + 1).lower != QLatin1String("by"))
        return {};
    auto between = [&](qsizetype a, qsizetype b) {
        return sql.mid(words.at(a).end, words.at(b).start - words.at(a).end).trimmed();
    };
    parts.SelectList = sql.mid(words.first().end, words.at(from).start - words.first().end).trimmed();
    parts.From = between(from, where >= 0 ? where : order);
    parts.Where = where >= 0 ? between(where, order) : QString();
    parts.OrderBy = between(order + 1, limit);
    parts.LimitText = between(limit, offset);
    parts.OffsetText = sql.mid(words.at(offset).end).trimmed();

    static const QRegularExpression number(QStringLiteral(R"(^[0-9()+\-*/\s]+$)"));
    static const QRegularExpression table(
        QStringLiteral(R"(^(%1(?:\s*\.\s*%1)?)(?:\s+(?:as\s+)?(%1))?$)").arg(kIdent),
        QRegularExpression::CaseInsensitiveOption);
    const auto tableMatch = table.match(parts.From);
    if (!number.match(parts.LimitText).hasMatch() || !number.match(parts.OffsetText).hasMatch()
        || !tableMatch.hasMatch() || !isPlainSelectList(parts.SelectList)
        || parts.OrderBy.isEmpty())
        return {};
    for (const QString &item : splitTopLevel(parts.OrderBy))
        if (item.isEmpty() || item.at(0).isDigit())
            return {};
    parts.Table = tableMatch.captured(1);
    parts.Qualifier = tableMatch.captured(2).isEmpty() ? parts.Table : tableMatch.captured(2);
    parts.Head = sql.left(words.at(limit).start).trimmed();
    return parts;
}

} // namespace

// Both are asked of the same statements request after request: each thread keeps its answers.
bool IsSingleSelect(const QString &statement)
{
    thread_local platform::TextMemo<bool> memo;
    return memo.Get(statement, [&] { return isSingleSelect(statement); });
}

KeyListStatement ParseKeyListStatement(const QString &statement)
{
    thread_local platform::TextMemo<KeyListStatement> memo;
    return memo.Get(statement, [&] { return parseKeyListStatement(statement); });
}

bool OpenKeyListPage(CLocalDataService &service, const QString &statement, CADORecordset &recordset,
                     qint64 rowCount)
{
    PagedKeyCache &cache = service.KeyCache();
    if (!cache.Enabled())
        return false;
    const auto connection = service.Connection().GetConnection();
    // Inside a transaction a failing statement of this attempt would end the transaction on
    // PostgreSQL, and a save's own changes must be seen: such pages go to the engine.
    if (!connection || !connection->isOpen() || connection->transactionLevel() > 0)
        return false;
    const KeyListStatement parts = ParseKeyListStatement(statement);
    if (!parts.IsValid())
        return false;
    // Nothing of an attempt that fails stays in the error text: the caller runs the statement.
    const QString lastError = service.Connection().GetLastError();
    qint64 limit = 0, offset = 0;
    if (!IntegerExpression(parts.LimitText).Evaluate(&limit)
        || !IntegerExpression(parts.OffsetText).Evaluate(&offset) || limit <= 0
        || limit > kMaxPageRows || offset < cache.MinOffset())
        return false;
    try {
        bool integerKey = true;
        const QString key = KeyReference(*connection, parts, &integerKey, KeptKey::Confirm);
        if (key.isEmpty())
            return false;
        // A list holds only while nothing changed since it was read. Where the engine cannot
        // tell (PostgreSQL: other workers and servers write unseen), nothing is kept.
        const QString stamp = connection->changeStamp();
        const QString cacheKey = QString::number(int(connection->engine())) + u'\n'
            + QString::number(quintptr(connection.get())) + u'\n' + connection->connectionString()
            + u'\n' + parts.Head + u'\n' + stamp;
        const quint64 generation = cache.Generation();
        std::shared_ptr<const PagedKeyList> list = stamp.isEmpty() ? nullptr : cache.Find(cacheKey);
        if (list && !list->Window) {
            if (list->Refused)
                return false;
            if (recordset.OpenQuery(pageStatement(parts, key, *list, offset, limit)))
                return true;
            service.Connection().SetLastError(lastError);
            return false;
        }

        // Whether the engine sorts for the statement: asked of its plan once, when needed.
        std::optional<bool> sorts;
        const auto engineSorts = [&] {
            if (!sorts)
                sorts = KeyListPays(*connection, statement);
            return *sorts;
        };
        // A statement sorted by one column: the page from the window kept from an earlier page
        // (inside it or beside it), else from a sample of the column where the engine sorts for
        // the statement, or from the index where it walks one.
        SortColumn sort;
        if (ParseSortColumn(parts.OrderBy, &sort)) {
            QStringList keys;
            std::shared_ptr<PagedKeyList> window;
            bool found = list && list->Window
                && WindowPageKeys(*connection, parts, key, sort, *list, offset, limit, &keys, &window);
            if (!found) {
                window = std::make_shared<PagedKeyList>();
                found = engineSorts()
                    ? SampledWindow(*connection, parts, key, sort, offset, limit, rowCount, window.get())
                    : EngineWindow(*connection, parts, key, sort, offset, limit, window.get());
                if (found)
                    keys = WindowSlice(*window, offset, limit);
            }
            if (found) {
                if (window && !stamp.isEmpty())
                    cache.Insert(cacheKey, window, generation);
                if (recordset.OpenQuery(KeysPageStatement(parts, key, keys)))
                    return true;
                service.Connection().SetLastError(lastError);
                return false;
            }
        }

        if (stamp.isEmpty() || !engineSorts())
            return false;
        auto built = buildKeyList(*connection, parts, key, integerKey);
        if (!built) {
            // Remembered, so that the next pages do not read the keys again in vain.
            built = std::make_shared<PagedKeyList>();
            built->Refused = true;
        }
        list = built;
        cache.Insert(cacheKey, list, generation);
        if (list->Refused)
            return false;
        if (recordset.OpenQuery(pageStatement(parts, key, *list, offset, limit)))
            return true;
    } catch (const DbError &) {
    }
    service.Connection().SetLastError(lastError);
    return false;
}

QString WithKeyTieBreak(AdoConnection &connection, const QString &statement)
{
    const KeyListStatement parts = ParseKeyListStatement(statement);
    if (!parts.IsValid())
        return statement;
    bool integerKey = true;
    QString key;
    try {
        key = KeyReference(connection, parts, &integerKey);
    } catch (const DbError &) {
        return statement;
    }
    if (key.isEmpty())
        return statement;
    return parts.Head + QStringLiteral(", ") + key + QStringLiteral(" limit ") + parts.LimitText
        + QStringLiteral(" offset ") + parts.OffsetText;
}
