#pragma once
// LZARI: LZSS (4,096-byte ring, matches of 3 to 60 bytes) with an adaptive arithmetic coder,
// bit for bit as the published algorithm, on memory buffers. The compressed form is the original
// length (unsigned 32-bit little-endian) followed by the coded bits, most significant first.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>

class CLzariCodec
{
public:
    // Longest expansion accepted by default: a damaged length header must not exhaust memory.
    static constexpr qint64 kDefaultMaxExpandedLength = qint64(256) * 1024 * 1024;

    CLzariCodec();
    ~CLzariCodec();
    CLzariCodec(const CLzariCodec &) = delete;
    CLzariCodec &operator=(const CLzariCodec &) = delete;

    // Compresses the input into the codec's output. Fails only for inputs of 4 GiB or more,
    // whose length the header cannot hold.
    bool Compress(QByteArrayView input);
    // Expands a compressed body into the codec's output. Fails for fewer than 4 bytes and for
    // a header announcing more than the maximum expanded length.
    bool Expand(QByteArrayView input);

    // The result of the last operation; valid until Reset.
    const QByteArray &Output() const { return m_output; }
    QByteArray TakeOutput() { return std::move(m_output); }
    // Frees the output and returns the state to its initial values.
    void Reset();

    void SetMaxExpandedLength(qint64 length) { m_maxExpandedLength = length; }

    // One-shot forms.
    static QByteArray CompressBytes(QByteArrayView input);
    // False when the expansion fails.
    static bool ExpandBytes(QByteArrayView input, QByteArray *output);

private:
    struct State;

    std::unique_ptr<State> m_state;
    QByteArray m_output;
    qint64 m_maxExpandedLength = kDefaultMaxExpandedLength;
};
