#pragma once
// A per-thread memo of a pure function of a text. Designers' statements come back request after
// request, and each step of a request (the value filler, the statement splitter, the normaliser,
// the page planner) reads the same text again; looking a reading up costs a hash of the text.
// Each thread keeps its own, so that no request waits for another's lock.
#include <QHash>
#include <QString>

namespace platform {

template <typename Value>
class TextMemo
{
public:
    template <typename Compute>
    Value Get(const QString &text, Compute &&compute)
    {
        if (text.size() > kLongestText)
            return compute();
        if (const auto found = m_values.constFind(text); found != m_values.cend())
            return found.value();
        Value value = compute();
        // What is kept is bounded: past the bound the memo starts again.
        m_chars += text.size();
        if (m_chars > kKeptChars) {
            m_values.clear();
            m_chars = text.size();
        }
        m_values.insert(text, value);
        return value;
    }

private:
    static constexpr qsizetype kLongestText = 16 * 1024;
    static constexpr qsizetype kKeptChars = 256 * 1024;
    QHash<QString, Value> m_values;
    qsizetype m_chars = 0;
};

} // namespace platform
