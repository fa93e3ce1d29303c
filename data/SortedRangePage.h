#pragma once
// Deep pages of a statement sorted by one column of its table, found without sorting all its rows.
// Where the engine must sort for the column, a random sample of the column gives two values that
// bracket the page, the engine counts the rows before the lower one and sorts only the rows
// between the two; where it walks an index, the page's place is read from the index. Either way
// the rows found are kept as a window of consecutive keys, and later pages inside the window come
// from it, pages beside it are sought after its last row or before its first one. All give the
// rows in the statement's order with ties broken by the key, as the engine's pages are.
#include "data/KeyListPage.h"

#include <QString>
#include <QStringList>

#include <memory>

struct PagedKeyList;

// The one sort column of an ORDER BY ("col", "t.col", "[col]", with ASC or DESC).
struct SortColumn {
    QString Column; // as written
    bool Descending = false;
};
bool ParseSortColumn(const QString &orderBy, SortColumn *sort);

// Whether the value is of an integer type (its text is its exact literal).
bool IsIntegerValue(const QVariant &value);

// A window (PagedKeyList::Window) of rows around the page offset .. offset + limit - 1, by a
// sample of the column. `rowCount` is the statement's row count where known (-1 otherwise): the
// page's place in the sample is taken from it. False when the sample does not bracket the page or
// a value has no literal form (NULL, dates, fractions): the caller then pages another way. Throws
// DbError.
bool SampledWindow(adodb::AdoConnection &connection, const KeyListStatement &parts,
                   const QString &key, const SortColumn &sort, qint64 offset, qint64 limit,
                   qint64 rowCount, PagedKeyList *window);

// A window holding the page offset .. offset + limit - 1 for an order the engine reads from an
// index: on SQLite one walk of the key and the column; on PostgreSQL the value at the page's place
// is read from the index, the rows before it with the same value counted, and the page read from
// that value on. Throws DbError.
bool EngineWindow(adodb::AdoConnection &connection, const KeyListStatement &parts,
                  const QString &key, const SortColumn &sort, qint64 offset, qint64 limit,
                  PagedKeyList *window);

// The keys of the page offset .. offset + limit - 1 from a window kept from an earlier page: its
// own rows, and rows sought after its last and before its first row for a page that runs past
// either edge or both, whatever the page sizes that made the window. `grown` is set to the window
// to keep from now on when it changed (the window with the sought rows added, or the page alone
// where that would grow too large). False when the page neither overlaps nor borders the window,
// or an edge row has no literal value. Throws DbError.
bool WindowPageKeys(adodb::AdoConnection &connection, const KeyListStatement &parts,
                    const QString &key, const SortColumn &sort, const PagedKeyList &window,
                    qint64 offset, qint64 limit, QStringList *keys,
                    std::shared_ptr<PagedKeyList> *grown);

// The keys of the window's rows offset .. offset + limit - 1 (fewer at its end).
QStringList WindowSlice(const PagedKeyList &window, qint64 offset, qint64 limit);
