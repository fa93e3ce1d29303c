#pragma once
// Deep pages of a self-paged statement ("select ... from table [where ...] order by ...
// limit L offset O") from an ordered key list: the engine sorts the keys of all the statement's
// rows once, the service keeps the list (PagedKeyCache), and every page is fetched by the keys of
// its slice in list order. Ties of the sort are broken by the key, on the engine's pages too. A
// list is used only while the connection's change stamp says no data changed since it was read.
#include <QString>
#include <QStringList>

class CADORecordset;
class CLocalDataService;
namespace adodb {
class AdoConnection;
}

// Opens the page of a self-paged statement into the record set from the key list. False, with
// nothing reported, when the statement is not one this can answer (several tables, grouping,
// expressions in the select list, no ORDER BY, a shallow page, no key): the caller then runs the
// statement itself. `rowCount`, where the caller has counted the statement's rows already (-1
// otherwise), helps find the page's place; the page does not depend on it. The caller holds the
// service's mutex.
bool OpenKeyListPage(CLocalDataService &service, const QString &statement, CADORecordset &recordset,
                     qint64 rowCount = -1);

// The statement with the key of its rows added as the last sort key, so that rows that tie on
// the ORDER BY come in one order on every page, also the shallow ones that the engine pages
// itself: paging then never repeats or skips a row. The statement unchanged when it is not of
// the form above or its table has no key of a literal form.
QString WithKeyTieBreak(adodb::AdoConnection &connection, const QString &statement);

// Whether the statement is one SELECT that writes nothing (no INTO, no second statement).
bool IsSingleSelect(const QString &statement);

// The parts of a statement this path can answer; empty parts when it cannot.
struct KeyListStatement {
    QString Head;        // the statement without its LIMIT/OFFSET tail
    QString SelectList;
    QString From;        // the table and its alias
    QString Table;
    QString Qualifier;   // the alias, or the table
    QString Where;       // may be empty
    QString OrderBy;
    QString LimitText;
    QString OffsetText;
    bool IsValid() const { return !Head.isEmpty(); }
};
KeyListStatement ParseKeyListStatement(const QString &statement);

// The name written as the table in FROM ("[a b]", "s.t"), as PostgreSQL reads a name.
QString CatalogName(const QString &table);

// The key of each row: SQLite's rowid (under "_rowid_" or "oid" where a column is named "rowid"),
// PostgreSQL's one-column primary key. Empty when none.
// `integer` tells whether the key is of an integer type. The answer is kept on the connection
// while its schema stamp holds (DbDriver::schemaStamp): on SQLite every schema change moves it;
// on PostgreSQL only this process's, so there the key lists of deep pages, whose pages depend on
// the key being one, confirm a kept key in the catalogue (Confirm) while the engine's own pages,
// which only break ties by it, take it as kept (Use).
enum class KeptKey { Use, Confirm };
QString KeyReference(adodb::AdoConnection &connection, const KeyListStatement &parts, bool *integer,
                     KeptKey kept = KeptKey::Use);

// Whether a key list pays and gives the engine's order: the engine sorts the statement's rows for
// its ORDER BY (an index walk is as quick as a list would be). On SQLite the table must also be
// read in rowid order, which is the order the engine keeps for ties and the list's last sort key;
// a read through an index keeps the index's order for ties, so such a statement is left to the
// engine.
bool KeyListPays(adodb::AdoConnection &connection, const QString &statement);

// The rows of the given keys (SQL literals), in that order. The statement keeps the query's own
// words (its WHERE and ORDER BY) so that the engine names the columns as it does for the query.
QString KeysPageStatement(const KeyListStatement &parts, const QString &key, const QStringList &keys);
