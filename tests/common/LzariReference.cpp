/*
 * Replaces repeats within a 4096-byte ring buffer by length and distance pairs and codes these,
 * with the remaining literals, arithmetically under an adaptive symbol model and a fixed position
 * model. Encode keeps recent ring positions in binary trees, so that inserting a position also
 * finds its longest match; Decode needs only the ring. Both directions must start from the same
 * blank-filled ring and the same models and update them after the same symbols, or they drift
 * apart. A Codec serves one call, as its coder state is set only at construction.
 */
#include "tests/common/LzariReference.h"

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace lzari_reference {
namespace {

constexpr int N = 4096;          // ring buffer size
constexpr int F = 60;            // longest match and look-ahead size
constexpr int THRESHOLD = 2;     // matches of up to this length are coded as literals
// One past the last ring position. The link arrays have a slot for it, so the tree code can write
// dad[NIL] without testing for a missing child.
constexpr int NIL = N;           // no tree node
// Codes 0 to 255 are bytes; a match of length n is 253 + n, so lengths 3 to 60 take codes 256 to
// 313.
constexpr int N_CHAR = 256 - THRESHOLD + F; // literal bytes and match lengths

constexpr int M = 15;            // coder precision
constexpr std::uint32_t Q1 = 1u << M;
constexpr std::uint32_t Q2 = 2 * Q1;
constexpr std::uint32_t Q3 = 3 * Q1;
constexpr std::uint32_t Q4 = 4 * Q1;
// A settled interval is wider than Q1, so with totals below Q1 even a frequency of 1 gets a
// non-empty share. The products also fit 32 bits: at most 131072 * 32767 = 4294836224.
constexpr std::uint32_t MAX_CUM = Q1 - 1;

constexpr int kHeaderSize = 4;

// The codec as the program ran it (about 75 KB): ring buffer, match trees, models, coder and bit buffers.
struct Codec
{
    // The first F - 1 bytes are repeated behind the ring, so Compare can read F bytes in a row
    // from position 4095 without wrapping.
    std::uint8_t text_buf[N + F - 1];
    int match_position = 0;
    int match_length = 0;
    int lson[N + 1];
    // Entries N + 1 to N + 256 are the tree roots, one for each first byte; a root has only this
    // right link.
    int rson[N + 257];
    int dad[N + 1];

    std::uint32_t low = 0;
    std::uint32_t high = Q4;
    std::uint32_t value = 0;
    int shifts = 0;

    int char_to_sym[N_CHAR];
    int sym_to_char[N_CHAR + 1];
    std::uint32_t sym_freq[N_CHAR + 1];
    // Symbol s owns the range from sym_cum[s] up to sym_cum[s - 1], and sym_cum[0] is the total.
    // Symbols are numbered from 1 by falling frequency.
    std::uint32_t sym_cum[N_CHAR + 1];
    std::uint32_t position_cum[N + 1];

    // Output: a byte array written by index and grown by doubling.
    QByteArray *out = nullptr;
    qsizetype outLength = 0;
    std::uint32_t putBuffer = 0;
    std::uint32_t putMask = 128;

    // Input.
    const std::uint8_t *in = nullptr;
    qsizetype inSize = 0;
    qsizetype inPos = 0;
    std::uint32_t getBuffer = 0;
    std::uint32_t getMask = 0;

    void PutByte(std::uint8_t byte)
    {
        if (outLength == out->size())
            out->resize(qMax<qsizetype>(out->size() * 2, 256));
        out->data()[outLength++] = char(byte);
    }

    void PutBit(int bit)
    {
        if (bit)
            putBuffer |= putMask;
        // Bits fill a byte from the top; the mask reaches 0 after the eighth.
        if ((putMask >>= 1) == 0) {
            PutByte(std::uint8_t(putBuffer));
            putBuffer = 0;
            putMask = 128;
        }
    }

    // One bit followed by the pending opposite bits.
    void Output(int bit)
    {
        PutBit(bit);
        for (; shifts > 0; --shifts)
            PutBit(!bit);
    }

    // Bits past the end of the input are 0.
    int GetBit()
    {
        // The mask starts at 0, so the first call already loads a byte.
        if ((getMask >>= 1) == 0) {
            getBuffer = inPos < inSize ? in[inPos++] : 0;
            getMask = 128;
        }
        return (getBuffer & getMask) != 0;
    }

    void InitTree()
    {
        for (int i = N + 1; i <= N + 256; ++i)
            rson[i] = NIL; // roots
        // A NIL parent marks a position as being in no tree, which lets DeleteNode skip it.
        for (int i = 0; i < N; ++i)
            dad[i] = NIL;  // nodes
    }

    // Number of equal bytes of the strings at key and at node (from byte 1, at most F), and the
    // sign of the first difference.
    int Compare(const std::uint8_t *key, const std::uint8_t *node, int &cmp) const
    {
        // Byte 0 is equal already, since it chose the tree. Blocks of eight cover bytes 1 to 56,
        // and the last loop covers 57 to 59.
        int i = 1;
        for (; i + 8 <= F; i += 8) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, key + i, 8);
            std::memcpy(&b, node + i, 8);
            if (a != b) {
                // The first differing byte in memory is the lowest one on little-endian: 16 to 23
                // trailing zero bits mean two equal bytes before it.
                const std::uint64_t diff = a ^ b;
                if constexpr (std::endian::native == std::endian::little)
                    i += std::countr_zero(diff) / 8;
                else
                    i += std::countl_zero(diff) / 8;
                cmp = int(key[i]) - int(node[i]);
                return i;
            }
        }
        for (; i < F; ++i) {
            if ((cmp = int(key[i]) - int(node[i])) != 0)
                return i;
        }
        cmp = 0;
        return i;
    }

    // Walks down the tree of the first byte to a free link for r, leaving the longest match seen
    // in match_length and its distance in match_position. The caller must use them before the next
    // insertion.
    void InsertNode(int r)
    {
        // Makes the first step go right, the only link a root has.
        int cmp = 1;
        const std::uint8_t *key = &text_buf[r];
        int p = N + 1 + key[0];
        rson[r] = lson[r] = NIL;
        match_length = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != NIL) {
                    p = rson[p];
                } else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != NIL) {
                    p = lson[p];
                } else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            const int i = Compare(key, &text_buf[p], cmp);
            if (i > THRESHOLD) {
                if (i > match_length) {
                    // The mask handles wrapping: r = 5 and p = 4090 give distance 11.
                    match_position = (r - p) & (N - 1);
                    if ((match_length = i) >= F)
                        break;
                } else if (i == match_length) {
                    // Among equal lengths the nearest wins, because the position model gives short
                    // distances the larger shares and so fewer bits.
                    const int distance = (r - p) & (N - 1);
                    if (distance < match_position)
                        match_position = distance;
                }
            }
        }
        // A full match: r takes p's place in the tree.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p)
            rson[dad[p]] = r;
        else
            lson[dad[p]] = r;
        // p is now out of the tree, so a later DeleteNode(p) returns at once. Its string equals
        // r's in all F bytes, and r stays in the ring longer.
        dad[p] = NIL;
    }

    // Unlinks p and keeps the tree's order. With at most one child, that child or NIL moves up;
    // with two, the largest node of the left subtree takes p's place.
    void DeleteNode(int p)
    {
        if (dad[p] == NIL)
            return;
        int q;
        if (rson[p] == NIL) {
            q = lson[p];
        } else if (lson[p] == NIL) {
            q = rson[p];
        } else {
            q = lson[p];
            if (rson[q] != NIL) {
                do {
                    q = rson[q];
                } while (rson[q] != NIL);
                // q has no right child, so its left subtree can take its place before q moves up.
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = q;
        else
            lson[dad[p]] = q;
        dad[p] = NIL;
    }

    void StartModel()
    {
        sym_cum[N_CHAR] = 0;
        for (int sym = N_CHAR; sym >= 1; --sym) {
            const int ch = sym - 1;
            char_to_sym[ch] = sym;
            sym_to_char[sym] = ch;
            sym_freq[sym] = 1;
            sym_cum[sym - 1] = sym_cum[sym] + sym_freq[sym];
        }
        // It also ends UpdateModel's backward walk at symbol 1, as real frequencies stay at least
        // 1.
        sym_freq[0] = 0; // sentinel, never equal to sym_freq[1]
        position_cum[N] = 0;
        for (int i = N; i >= 1; --i)
            position_cum[i - 1] = position_cum[i] + 10000 / (i + 200);
    }

    void UpdateModel(int sym)
    {
        // Halving rounds up (5 becomes 3, 1 stays 1), so no symbol loses its share and the falling
        // order holds. The cumulative sums are rebuilt on the way.
        if (sym_cum[0] >= MAX_CUM) {
            std::uint32_t c = 0;
            for (int i = N_CHAR; i > 0; --i) {
                sym_cum[i] = c;
                c += (sym_freq[i] = (sym_freq[i] + 1) >> 1);
            }
            sym_cum[0] = c;
        }
        // Moves to the first symbol of equal frequency, so adding 1 there keeps the order. With
        // frequencies 5, 3, 3, 3 and sym 4, characters 4 and 2 swap and the result is 5, 4, 3, 3.
        int i = sym;
        while (sym_freq[i] == sym_freq[i - 1])
            --i;
        if (i < sym) {
            const int ch_i = sym_to_char[i];
            const int ch_sym = sym_to_char[sym];
            sym_to_char[i] = ch_sym;
            sym_to_char[sym] = ch_i;
            char_to_sym[ch_i] = sym;
            char_to_sym[ch_sym] = i;
        }
        sym_freq[i]++;
        // Only the sums below index i include symbol i.
        IncrementPrefix(sym_cum, i);
    }

    // Adds 1 to values[0 .. count - 1]: the hot loop of both directions, done four at a time.
    static void IncrementPrefix(std::uint32_t *values, int count)
    {
        using Lanes = std::uint32_t __attribute__((vector_size(16)));
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            Lanes lanes;
            // memcpy is used because values need not be aligned to 16 bytes.
            std::memcpy(&lanes, values + k, sizeof lanes);
            lanes += 1;
            std::memcpy(values + k, &lanes, sizeof lanes);
        }
        for (; k < count; ++k)
            ++values[k];
    }

    // Narrows [low, high) to [a, b) of total t and shifts out the settled bits.
    void EncodeInterval(std::uint32_t a, std::uint32_t b, std::uint32_t t)
    {
        const std::uint32_t range = high - low;
        // high must be set before low moves, since both are measured from the old low. A first
        // literal 'A' (symbol 66 of 314) takes 248 to 249, giving low 103521 and high 103939.
        high = low + (range * b) / t;
        low += (range * a) / t;
        for (;;) {
            if (high <= Q2) {
                Output(0);
            } else if (low >= Q2) {
                Output(1);
                low -= Q2;
                high -= Q2;
            } else if (low >= Q1 && high <= Q3) {
                // The interval straddles the middle, so the next bit is unknown, but the one after
                // it will be its opposite. Output writes that opposite once the bit is settled.
                ++shifts;
                low -= Q1;
                high -= Q1;
            } else {
                break;
            }
            low += low;
            high += high;
        }
    }

    void EncodeChar(int ch)
    {
        const int sym = char_to_sym[ch];
        EncodeInterval(sym_cum[sym], sym_cum[sym - 1], sym_cum[0]);
        // The update follows the coding, because the decoder can update only after it knows the
        // symbol.
        UpdateModel(sym);
    }

    void EncodePosition(int position)
    {
        EncodeInterval(position_cum[position + 1], position_cum[position], position_cum[0]);
    }

    void EncodeEnd()
    {
        // The last bit and at least one opposite bit select a quarter lying wholly inside the
        // interval: 01 when low is below Q1, otherwise 10.
        ++shifts;
        Output(low < Q1 ? 0 : 1);
        // Seven zero bits complete the last byte; bits still short of a byte are dropped.
        for (int i = 0; i < 7; ++i)
            PutBit(0);
    }

    void StartDecode()
    {
        // 17 bits, as value is compared with bounds up to Q4 = 2^17.
        for (int i = 0; i < M + 2; ++i)
            value = 2 * value + GetBit();
    }

    // Repeats the encoder's narrowing and scaling on value too, so that value keeps its place
    // between low and high.
    void DecodeInterval(std::uint32_t a, std::uint32_t b, std::uint32_t t, std::uint32_t range)
    {
        high = low + (range * b) / t;
        low += (range * a) / t;
        for (;;) {
            if (low >= Q2) {
                value -= Q2;
                low -= Q2;
                high -= Q2;
            } else if (low >= Q1 && high <= Q3) {
                value -= Q1;
                low -= Q1;
                high -= Q1;
            } else if (high > Q2) {
                break;
            }
            low += low;
            high += high;
            value = 2 * value + GetBit();
        }
    }

    // The first index of cumulative[1 .. count] whose value is at most x. The values do not
    // increase with the index and cumulative[count] is 0, so the index exists; found without
    // data-dependent branches, which the decoder would mispredict half the time.
    static int FirstAtMost(const std::uint32_t *cumulative, int count, std::uint32_t x)
    {
        const std::uint32_t *base = cumulative + 1;
        int n = count;
        while (n > 1) {
            const int half = n / 2;
            // With values 10, 7, 4, 0, count 3 and x = 5, base stays at index 1; 7 is over 5, so
            // the result is 2.
            base = base[half] > x ? base + half : base;
            n -= half;
        }
        return int(base - cumulative) + (base[0] > x ? 1 : 0);
    }

    int BinarySearchSym(std::uint32_t x) const { return FirstAtMost(sym_cum, N_CHAR, x); }

    // Position p owns the range from position_cum[p + 1] up to position_cum[p], hence the minus 1.
    int BinarySearchPos(std::uint32_t x) const { return FirstAtMost(position_cum, N, x) - 1; }

    int DecodeChar()
    {
        const std::uint32_t range = high - low;
        // Undoes the narrowing: scales value's offset in the interval back to a number below the
        // total, which falls into the coded symbol's range.
        const int sym = BinarySearchSym(((value - low + 1) * sym_cum[0] - 1) / range);
        DecodeInterval(sym_cum[sym], sym_cum[sym - 1], sym_cum[0], range);
        // Read before UpdateModel, which may give this symbol number to another character.
        const int ch = sym_to_char[sym];
        UpdateModel(sym);
        return ch;
    }

    int DecodePosition()
    {
        const std::uint32_t range = high - low;
        const int position = BinarySearchPos(((value - low + 1) * position_cum[0] - 1) / range);
        DecodeInterval(position_cum[position + 1], position_cum[position], position_cum[0], range);
        return position;
    }

    void Encode(bool literalsOnly)
    {
        StartModel();
        InitTree();
        int s = 0;
        int r = N - F;
        std::memset(text_buf, ' ', r);
        int len = 0;
        for (; len < F && inPos < inSize; ++len)
            text_buf[r + len] = in[inPos++];
        // Strings starting in the blanks before r are inserted too, so leading spaces can match. r
        // comes last so that the match fields describe it.
        for (int i = 1; i <= F; ++i)
            InsertNode(r - i);
        InsertNode(r);
        do {
            // Near the end of the input, Compare also sees bytes behind the look-ahead, so the
            // match is cut to what is left.
            if (match_length > len)
                match_length = len;
            if (literalsOnly || match_length <= THRESHOLD) {
                match_length = 1;
                EncodeChar(text_buf[r]);
            } else {
                // For "abcabc" the second "abc" is length 3 at distance 3: code 256, then position
                // 2.
                EncodeChar(255 - THRESHOLD + match_length);
                EncodePosition(match_position - 1);
            }
            // Kept because each InsertNode below overwrites match_length.
            const int last_match_length = match_length;
            int i = 0;
            for (; i < last_match_length && inPos < inSize; ++i) {
                const std::uint8_t c = in[inPos++];
                // The old string must leave its tree before its bytes change, as its place there
                // depends on them.
                DeleteNode(s);
                text_buf[s] = c;
                if (s < F - 1)
                    text_buf[s + N] = c;
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                InsertNode(r);
            }
            // With the input used up, the window still moves past the coded bytes while len
            // shrinks to 0, which ends the outer loop.
            while (i++ < last_match_length) {
                DeleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len)
                    InsertNode(r);
            }
        } while (len > 0);
        EncodeEnd();
    }

    void Decode(std::uint32_t textsize)
    {
        StartDecode();
        StartModel();
        std::memset(text_buf, ' ', N - F);
        int r = N - F;
        char *dst = out->data();
        qsizetype count = 0;
        // Each round adds at least one byte, so the loop ends even when the input runs out and
        // only zero bits follow.
        while (count < qsizetype(textsize)) {
            const int c = DecodeChar();
            if (c < 256) {
                if (count == out->size()) {
                    out->resize(qMin<qsizetype>(qMax<qsizetype>(out->size() * 2, 256), textsize));
                    dst = out->data();
                }
                dst[count++] = char(c);
                text_buf[r++] = std::uint8_t(c);
                r &= N - 1;
            } else {
                const int start = (r - DecodePosition() - 1) & (N - 1);
                // The copy stops at the announced length, which a damaged stream may overrun.
                const int length = int(qMin<qsizetype>(c - 255 + THRESHOLD, qsizetype(textsize) - count));
                if (count + length > out->size()) {
                    out->resize(qMin<qsizetype>(qMax<qsizetype>(out->size() * 2, count + length), textsize));
                    dst = out->data();
                }
                // Byte by byte, because the source may overlap the bytes being written: distance 1
                // repeats the previous byte.
                for (int k = 0; k < length; ++k) {
                    const std::uint8_t byte = text_buf[(start + k) & (N - 1)];
                    dst[count++] = char(byte);
                    text_buf[r++] = byte;
                    r &= N - 1;
                }
            }
        }
        outLength = count;
    }
};

QByteArray compress(QByteArrayView input, bool literalsOnly)
{
    // make_unique zero-initialises the arrays, so look-ahead bytes beyond a short input are 0 when
    // compared.
    auto codec = std::make_unique<Codec>();
    QByteArray output(kHeaderSize + input.size() / 2 + 64, Qt::Uninitialized);
    qToLittleEndian(quint32(input.size()), output.data());
    codec->out = &output;
    codec->outLength = kHeaderSize;
    // Empty input yields just the four length bytes, which Expand accepts as an empty result.
    if (!input.isEmpty()) {
        codec->in = reinterpret_cast<const std::uint8_t *>(input.data());
        codec->inSize = input.size();
        codec->Encode(literalsOnly);
    }
    output.resize(codec->outLength);
    return output;
}

} // namespace

QByteArray Compress(QByteArrayView input)
{
    return compress(input, false);
}

QByteArray CompressLiteralsOnly(QByteArrayView input)
{
    return compress(input, true);
}

bool Expand(QByteArrayView input, QByteArray *output, qint64 maxLength)
{
    *output = QByteArray();
    if (input.size() < kHeaderSize)
        return false;
    const auto textsize = qFromLittleEndian<std::uint32_t>(input.data());
    if (qint64(textsize) > maxLength)
        return false;
    if (textsize == 0)
        return true;
    auto codec = std::make_unique<Codec>();
    codec->in = reinterpret_cast<const std::uint8_t *>(input.data()) + kHeaderSize;
    codec->inSize = input.size() - kHeaderSize;
    codec->out = output;
    // A first guess of eight bytes per input byte plus 4096, capped at the announced length;
    // Decode grows it when needed.
    output->resize(qMin<qint64>(textsize, qint64(input.size()) * 8 + 4096));
    codec->Decode(textsize);
    output->resize(codec->outLength);
    // The format has no checksum: true means the length was accepted, not that the bytes are the
    // original ones.
    return true;
}

} // namespace lzari_reference
