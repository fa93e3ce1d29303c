#pragma once
// LZARI: LZSS (4,096-byte ring, matches of 3 to 60 bytes) with an adaptive arithmetic coder,
// the published algorithm's format, on memory buffers. The compressed form is the original
// length (unsigned 32-bit little-endian) followed by the coded bits, most significant first.
// The decoder is the published one; the encoder finds its matches in hash chains instead of the
// published binary tree, so that its output differs but decodes with any decoder of the format.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>

class CLzariCodec
{
public:
    // Longest expansion accepted by default: a damaged length header must not exhaust memory.
    static constexpr qint64 kDefaultMaxExpandedLength = qint64(256) * 1024 * 1024;
    // The most bytes one byte of a stream can expand to, with a margin: a symbol costs the coder
    // at least -log2(32454 / 32767 + 1 / 2^15) = 0.0138 bits (its model keeps each of the other
    // 313 symbols counted at least once in a total of at most 32767, and the interval's rounding
    // gains at most one of its more than 2^15 parts), so one input byte decodes to at most 580
    // literals; a match costs more than 9 bits for its position and yields at most 60 bytes.
    // (A stream of one repeated literal, the densest there is, reaches about 410.)
    static constexpr qint64 kMaxExpansionPerByte = 640;
    // The longest expansion a compressed body of that many bytes (header included) can hold;
    // a longer announced length is refused.
    static qint64 MaxExpandedLengthOf(qint64 compressedLength);

    CLzariCodec();
    ~CLzariCodec();
    CLzariCodec(const CLzariCodec &) = delete;
    CLzariCodec &operator=(const CLzariCodec &) = delete;

    // Compresses the input into the codec's output. Fails only for inputs of 4 GiB or more,
    // whose length the header cannot hold.
    bool Compress(QByteArrayView input);
    // Expands a compressed body into the codec's output. Fails for fewer than 4 bytes, for a
    // header announcing more than the maximum expanded length or than the body can hold
    // (MaxExpandedLengthOf), and for a body that ends before its announced length: the work is
    // linear in the body's size whatever its header says.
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
    State &state();

    std::unique_ptr<State> m_state;
    QByteArray m_output;
    qint64 m_maxExpandedLength = kDefaultMaxExpandedLength;
};
