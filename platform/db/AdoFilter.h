#pragma once
// ADO's Filter and Sort texts over the rows of a client cursor.
// Filter: clauses "field op value" joined by AND / OR, with parentheses; op is one of
// = < > <= >= <> LIKE (and IS [NOT] NULL); values are 'text' (quotes doubled), #date#, numbers
// or NULL; LIKE takes * or % as wildcards. Texts compare without regard to case, as ADO does.
// Sort: "field [ASC|DESC], ...".
#include "platform/db/DbDriver.h"

#include <functional>
#include <memory>

namespace adodb {

class AdoFilter {
public:
    // Parses the filter against the columns; throws DbError for a text ADO would refuse.
    static std::function<bool(const Row &)> compile(const QString &filter,
                                                    const QList<ColumnDesc> &columns);
    // Orders row indices stably by the sort text; throws DbError for an unknown field.
    static void sort(QList<int> &view, const QList<Row> &rows, const QString &sortText,
                     const QList<ColumnDesc> &columns);
    // Compares two field values: negative, 0, positive; NULL first.
    static int compareValues(const QVariant &a, const QVariant &b);
};

// Index of the column by name, without regard to case; -1 when missing.
int FindColumn(const QList<ColumnDesc> &columns, const QString &name);

} // namespace adodb
