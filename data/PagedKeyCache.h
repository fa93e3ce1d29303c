#pragma once
// The ordered key lists of deep pages: for a paged statement (its text without LIMIT/OFFSET, on
// one connection) the keys of all its rows in the statement's order, so that each further page is
// fetched by its keys instead of letting the engine sort the whole table again. A few lists are
// kept, least recently used first out. The caller keys a list with the connection's change
// stamp, so a list read before any commit (of any connection or process) is never used again;
// every change through the service drops them all, and a list lives 15 seconds at most (a window
// of some pages' keys five minutes).
#include <QString>
#include <QStringList>

#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

// The keys of a statement's rows in order: integers, or SQL literals for other key types.
struct PagedKeyList {
    bool Refused = false; // the statement's keys make no list (too many, or of no literal form)
    bool Numeric = true;
    std::vector<qint64> Numbers;
    QStringList Literals;
    // A window holds the keys of consecutive rows only, rows Base .. Base + Size() - 1 in
    // Literals, with the sort value of each row in Values (a literal; empty where it has none or
    // was not read, and then looked up when needed): pages beyond it are sought from its edge
    // rows. AtEnd: its last row is the statement's last.
    // Indexed: the engine reads the sort column from an index, so a seek may split its conditions
    // into ranges the index can answer; otherwise one scan with all of them is cheaper.
    bool Window = false;
    qint64 Base = 0;
    QStringList Values;
    bool AtEnd = false;
    bool Indexed = false;

    qsizetype Size() const { return Numeric ? qsizetype(Numbers.size()) : Literals.size(); }
    QString Literal(qsizetype i) const
    {
        return Numeric ? QString::number(Numbers[size_t(i)]) : Literals.at(i);
    }
};

class PagedKeyCache {
public:
    static constexpr int kCapacity = 4;
    static constexpr int kLifetimeMs = 15000;
    // A window of a few pages' keys is small: it stays long enough for a user to read a page
    // before asking for the next one.
    static constexpr int kWindowLifetimeMs = 300000;
    // Pages that start before this row are left to the engine, which finds them quickly.
    static constexpr int kMinOffset = 1000;

    // The list of a statement while it is fresh; null otherwise.
    std::shared_ptr<const PagedKeyList> Find(const QString &key);
    // Keeps a list built while Generation() was `generation`; a list built across a change is
    // not kept. A key ends with the change stamp after its last line break: the lists of the same
    // text under another stamp are dropped.
    void Insert(const QString &key, std::shared_ptr<const PagedKeyList> list, quint64 generation);
    // Drops every list: the data changed.
    void Invalidate();
    quint64 Generation() const;
    void SetLifetime(int milliseconds);
    int Count() const;
    // Whether deep pages use the lists at all, and from which row on.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    int MinOffset() const { return m_minOffset; }
    void SetMinOffset(int rows) { m_minOffset = rows; }

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        QString key;
        std::shared_ptr<const PagedKeyList> list;
        Clock::time_point built;
    };
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    quint64 m_generation = 0;
    int m_lifetimeMs = kLifetimeMs;
    bool m_enabled = true;
    int m_minOffset = kMinOffset;
};
