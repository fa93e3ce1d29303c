#pragma once
// The statements SQLite prepared while a text was read (SqliteDriver::readStatements), kept so
// that the text runs from them as they were judged instead of being prepared a second time.
#include "platform/db/SqlStatements.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace adodb {

// One statement of a read text, with what its preparation would have done had the text run.
struct KeptStatement {
    sqlite3_stmt *stmt = nullptr; // null once taken to run, or when it was not kept
    SqlStatement description;
    int start = 0; // its bytes in the text: [start, end)
    int end = 0;
    // Prepared to nothing while read (a pragma would take effect while prepared): it is prepared
    // again to run.
    bool preparedToNothing = false;
    bool changesSession = false; // a pragma set, a file attached, a temporary object made
    QString refusal;             // the first action the access policy refuses in it
    unsigned actions = 0;        // what the authorizer noted while it was prepared (SqliteDriver)
    // The policy it was read under (the connection's count of policies set, and whether it was
    // lifted): a statement read under another one is prepared again to run.
    quint64 policy = 0;
    bool elevated = false;
};

// A read text, the engine's statements of it in order; incomplete when the engine could not
// prepare the next one before those before it ran (a table the text makes first).
class KeptText {
public:
    KeptText() = default;
    ~KeptText();
    KeptText(KeptText &&other) noexcept;
    KeptText &operator=(KeptText &&other) noexcept;
    KeptText(const KeptText &) = delete;
    KeptText &operator=(const KeptText &) = delete;

    QByteArray utf8;
    std::vector<KeptStatement> statements;
    bool complete = true;

    // The statements the text holds prepared.
    int preparedCount() const;
    // Finalizes every statement still held.
    void release();
};

// The last texts read on one connection, each taken once by the run of the same text.
class SqliteKeptStatements {
public:
    // Texts and prepared statements kept at once: a statement holds some of the engine's memory
    // (a few kB), and a text read but not run stays until later reads push it out.
    static constexpr int kMaxTexts = 8;
    static constexpr int kMaxStatements = 256;

    // Keeps the text's statements in place of an older reading of the same text, finalizing the
    // oldest texts' beyond the bounds (and this text's past kMaxStatements).
    void keep(KeptText text);
    // The reading of exactly this text, no longer kept; none when it was not read or pushed out.
    std::optional<KeptText> take(const QByteArray &utf8);
    // Finalizes every kept statement (before the connection closes or its session is reset).
    void clear() { m_texts.clear(); }

private:
    std::vector<KeptText> m_texts; // oldest first
};

} // namespace adodb
