#pragma once
// Deep pages of a statement sorted by one column of its table, found without sorting all its rows:
// a random sample of the column gives two values that bracket the page, the engine counts the rows
// before the lower one and sorts only the rows between the two. From a page already found, the
// next and the previous page are sought after its last row or before its first one. Both give
// the rows in the statement's order with ties broken by the key, as the engine's pages are.
#include "data/KeyListPage.h"

#include <QString>
#include <QStringList>

struct PagedKeyList;

// The one sort column of an ORDER BY ("col", "t.col", "[col]", with ASC or DESC).
struct SortColumn {
    QString Column; // as written
    bool Descending = false;
};
bool ParseSortColumn(const QString &orderBy, SortColumn *sort);

// Whether the value is of an integer type (its text is its exact literal).
bool IsIntegerValue(const QVariant &value);

// One page's keys (SQL literals) in order and the sort values of its first and last row.
struct PageKeys {
    QStringList Keys;
    QString FirstValue;
    QString LastValue;
};

// The keys of rows offset .. offset + limit - 1 by a sample of the column. False when the sample
// does not bracket the page or a value has no literal form (NULL, dates, fractions): the caller
// then pages another way. Throws DbError.
bool SampledPageKeys(adodb::AdoConnection &connection, const KeyListStatement &parts,
                     const QString &key, const SortColumn &sort, qint64 offset, qint64 limit,
                     PageKeys *page);

// The keys of rows offset .. offset + limit - 1 for an order the engine reads from an index: on
// SQLite one walk of the key and the column; on PostgreSQL the value at the page's place is read
// from the index, the rows before it counted, and the page read from it on. Throws DbError.
bool EnginePageKeys(adodb::AdoConnection &connection, const KeyListStatement &parts,
                    const QString &key, const SortColumn &sort, qint64 offset, qint64 limit,
                    PageKeys *page);

// The keys of the page right after (forward) or right before the page of the window. False when
// the window's edge row has no literal value. Throws DbError.
bool SeekPageKeys(adodb::AdoConnection &connection, const KeyListStatement &parts,
                  const QString &key, const SortColumn &sort, const PagedKeyList &window,
                  bool forward, qint64 limit, PageKeys *page);
