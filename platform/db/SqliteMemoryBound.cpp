/*
 * Puts counting wrappers around SQLite's own allocator and refuses an allocation that would take
 * the calling thread past its limit. CountSqliteMemoryPerThread installs the wrappers for the
 * process; SqliteMemoryScope then lowers the thread's limit and restores it when it ends. The
 * count and limit are thread-local, so they need no lock.
 */
#include "platform/db/SqliteMemoryBound.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace adodb {

namespace {

sqlite3_mem_methods g_engine{};
bool g_counting = false;
// What this thread holds of SQLite's memory, the most it may hold (none: the largest number), and
// whether an allocation was refused for it.
thread_local qint64 t_held = 0;
thread_local qint64 t_limit = std::numeric_limits<qint64>::max();
thread_local bool t_refused = false;

bool fits(qint64 more)
{
    if (t_held + more <= t_limit)
        return true;
    t_refused = true;
    return false;
}

void *countedMalloc(int bytes)
{
    // The check needs the size before the block exists, so it takes the rounded request; the count
    // takes the block's real size, as countedFree does.
    if (!fits(g_engine.xRoundup(bytes)))
        return nullptr;
    void *block = g_engine.xMalloc(bytes);
    if (block)
        t_held += g_engine.xSize(block);
    return block;
}

void countedFree(void *block)
{
    if (!block)
        return;
    t_held -= g_engine.xSize(block);
    g_engine.xFree(block);
}

void *countedRealloc(void *block, int bytes)
{
    const int before = block ? g_engine.xSize(block) : 0;
    if (!fits(g_engine.xRoundup(bytes) - before))
        return nullptr;
    void *grown = g_engine.xRealloc(block, bytes);
    // On failure the old block is still held, so the count stays.
    if (grown)
        t_held += g_engine.xSize(grown) - before;
    return grown;
}

} // namespace

bool CountSqliteMemoryPerThread()
{
    if (g_counting)
        return true;
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_engine) != SQLITE_OK)
        return false;
    sqlite3_mem_methods counted = g_engine;
    counted.xMalloc = countedMalloc;
    counted.xFree = countedFree;
    counted.xRealloc = countedRealloc;
    g_counting = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
    return g_counting;
}

SqliteMemoryScope::SqliteMemoryScope(qint64 bound) : m_outerLimit(t_limit), m_outerRefused(t_refused)
{
    t_refused = false;
    // An inner scope cannot widen an outer one: with 1200 held under a limit of 1500, a bound of
    // 1000 still leaves 1500.
    if (g_counting && bound > 0 && t_held <= std::numeric_limits<qint64>::max() - bound)
        t_limit = std::min(t_limit, t_held + bound);
}

SqliteMemoryScope::~SqliteMemoryScope()
{
    t_limit = m_outerLimit;
    t_refused = t_refused || m_outerRefused;
}

bool SqliteMemoryScope::Exceeded() const
{
    return t_refused;
}

} // namespace adodb
