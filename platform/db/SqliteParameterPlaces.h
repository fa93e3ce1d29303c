#pragma once
// Where SQLite's own program of a prepared statement puts each bound value: whether it compares
// the value with, or stores it into, a column of a number affinity. SQLite reports no parameter
// types; its program (what EXPLAIN lists) says which affinity each comparison and each record
// applies to the register a parameter was loaded into.
#include <QSet>

struct sqlite3;
struct sqlite3_stmt;

namespace adodb {

// The parameters (from 1) of the prepared statement that its program compares with or stores into
// a column of NUMERIC, INTEGER or REAL affinity. The statement's text is prepared once more as
// EXPLAIN on the same connection and stepped; nothing of the statement runs.
QSet<int> SqliteNumberParameters(sqlite3 *db, sqlite3_stmt *stmt);

} // namespace adodb
