/*
 * Holds the statements prepared while a text was read until the same text runs or newer texts push
 * it out. keep puts a KeptText at the back of the list, and take moves it out whole, so each
 * sqlite3_stmt has one owner at a time. That owner finalizes it in release, which the destructor
 * and the move assignment both call.
 */
#include "platform/db/SqliteKeptStatements.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace adodb {

KeptText::~KeptText()
{
    release();
}

KeptText::KeptText(KeptText &&other) noexcept
    : utf8(std::move(other.utf8)), statements(std::move(other.statements)), complete(other.complete)
{
    // An entry left here would be finalized by both objects.
    other.statements.clear();
}

KeptText &KeptText::operator=(KeptText &&other) noexcept
{
    if (this != &other) {
        release();
        utf8 = std::move(other.utf8);
        statements = std::move(other.statements);
        complete = other.complete;
        other.statements.clear();
    }
    return *this;
}

int KeptText::preparedCount() const
{
    return int(std::count_if(statements.cbegin(), statements.cend(),
                             [](const KeptStatement &statement) { return statement.stmt != nullptr; }));
}

void KeptText::release()
{
    for (KeptStatement &statement : statements) {
        sqlite3_finalize(statement.stmt);
        statement.stmt = nullptr;
    }
}

void SqliteKeptStatements::keep(KeptText text)
{
    m_texts.erase(std::remove_if(m_texts.begin(), m_texts.end(),
                                 [&](const KeptText &kept) { return kept.utf8 == text.utf8; }),
                  m_texts.end());
    int prepared = 0;
    for (KeptStatement &statement : text.statements) {
        // Of 300 prepared statements the first 256 stay and 44 are finalized; their entries remain
        // with a null stmt, so the list still covers the whole text.
        if (statement.stmt && ++prepared > kMaxStatements) {
            sqlite3_finalize(statement.stmt);
            statement.stmt = nullptr;
        }
    }
    m_texts.push_back(std::move(text));
    // The oldest texts go first, until the rest is within both bounds.
    prepared = 0;
    for (const KeptText &kept : m_texts)
        prepared += kept.preparedCount();
    // The newest text is never dropped for its statements: 200 older and 100 new make 300, so the
    // older text goes and 100 remain.
    while (m_texts.size() > size_t(kMaxTexts) || (m_texts.size() > 1 && prepared > kMaxStatements)) {
        prepared -= m_texts.front().preparedCount();
        m_texts.erase(m_texts.begin());
    }
}

std::optional<KeptText> SqliteKeptStatements::take(const QByteArray &utf8)
{
    const auto found = std::find_if(m_texts.begin(), m_texts.end(),
                                    [&](const KeptText &kept) { return kept.utf8 == utf8; });
    if (found == m_texts.end())
        return std::nullopt;
    KeptText text = std::move(*found);
    m_texts.erase(found);
    return text;
}

} // namespace adodb
