#pragma once
// SQLite's memory counted per thread, so that what one statement makes while it runs (the values
// of a row are built whole inside the engine before any of them can be looked at) stays within a
// bound: an allocation past it fails, and the statement with it (SQLITE_NOMEM), instead of the
// process growing by what the statement asks for. A server's worker runs one request at a time,
// so a thread's count is its request's.
#include <QtGlobal>

namespace adodb {

// Counts SQLite's memory per thread from now on. Must come before SQLite is first used in the
// process (the server's start); false when it came too late, and nothing is bounded then.
bool CountSqliteMemoryPerThread();

// While it lives, the SQLite memory this thread holds beyond what it held at the start is at most
// bound bytes (nothing is bounded for 0 or when the count is not installed). Scopes nest.
class SqliteMemoryScope {
public:
    explicit SqliteMemoryScope(qint64 bound);
    ~SqliteMemoryScope();
    SqliteMemoryScope(const SqliteMemoryScope &) = delete;
    SqliteMemoryScope &operator=(const SqliteMemoryScope &) = delete;
    // Whether an allocation was refused for the bound since the scope began.
    bool Exceeded() const;

private:
    qint64 m_outerLimit;
    bool m_outerRefused;
};

} // namespace adodb
