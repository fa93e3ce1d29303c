#include "data/CLzariCodec.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

// The codec's parts; named, so that the codec's state may hold them.
namespace lzari {

constexpr int N = 4096;          // ring buffer size
constexpr int F = 60;            // longest match and look-ahead size
constexpr int THRESHOLD = 2;     // matches of up to this length are coded as literals
constexpr int N_CHAR = 256 - THRESHOLD + F; // literal bytes and match lengths

constexpr int M = 15;            // coder precision
constexpr std::uint32_t Q1 = 1u << M;
constexpr std::uint32_t Q2 = 2 * Q1;
constexpr std::uint32_t Q3 = 3 * Q1;
constexpr std::uint32_t Q4 = 4 * Q1;
constexpr std::uint32_t MAX_CUM = Q1 - 1;

constexpr int kHeaderSize = 4;

// The farthest match the encoder makes: the reach of the published encoder's window, which every
// decoder's ring holds.
constexpr int kMaxDistance = N - F;
// Candidates of a match looked at per coded symbol, nearest first: the longest of them is taken.
constexpr int kMaxChain = 128;

// How far the decoder may read past the end of its input: the coder looks M + 2 bits ahead of
// what it has decoded, and the encoder ends a stream with the one bit that settles its last
// interval; 4 bytes leave a margin over those 16 bits.
constexpr qsizetype kLookaheadBytes = 4;

// The position model is fixed: small distances are more likely.
struct PositionTable
{
    std::uint32_t cum[N + 1] = {};
};

constexpr PositionTable MakePositionTable()
{
    PositionTable table;
    for (int i = N; i >= 1; --i)
        table.cum[i - 1] = table.cum[i] + std::uint32_t(10000 / (i + 200));
    return table;
}

constexpr PositionTable kPosition = MakePositionTable();
// A constant total lets the compiler divide by multiplying.
constexpr std::uint32_t kPositionTotal = kPosition.cum[0];

// The adaptive model of literal bytes and match lengths, the same in both directions. Symbols are
// kept in order of falling frequency (symbol 1 the most frequent); a coded symbol takes the
// first place of those as frequent as it and counts there. Every count is halved (and stays at
// least 1) when their total reaches MAX_CUM.
struct SymbolOrder
{
    int char_to_sym[N_CHAR];
    int sym_to_char[N_CHAR + 1];
    std::uint32_t sym_freq[N_CHAR + 1];

    void Start()
    {
        for (int sym = 1; sym <= N_CHAR; ++sym) {
            char_to_sym[sym - 1] = sym;
            sym_to_char[sym] = sym - 1;
            sym_freq[sym] = 1;
        }
        sym_freq[0] = 0;
    }

    void Halve()
    {
        for (int i = 1; i <= N_CHAR; ++i)
            sym_freq[i] = (sym_freq[i] + 1) >> 1;
    }

    // Counts sym at the first place of its frequency, which it takes; returns that place.
    int Count(int sym)
    {
        const int i = FirstOfEqual(sym);
        if (i < sym) {
            const int ch_i = sym_to_char[i];
            const int ch_sym = sym_to_char[sym];
            sym_to_char[i] = ch_sym;
            sym_to_char[sym] = ch_i;
            char_to_sym[ch_i] = sym;
            char_to_sym[ch_sym] = i;
        }
        sym_freq[i]++;
        return i;
    }

    // The lowest index whose frequency equals sym's. Frequencies do not rise with the index, so
    // that index is found by halving rather than by walking back over a long run of equals (the
    // rare symbols, all counted once or twice).
    int FirstOfEqual(int sym) const
    {
        const std::uint32_t f = sym_freq[sym];
        if (sym_freq[sym - 1] != f) // the frequent symbols mostly stand alone
            return sym;
        int lo = 1;
        int n = sym;
        while (n > 1) {
            const int half = n / 2;
            lo = sym_freq[lo + half] > f ? lo + half : lo;
            n -= half;
        }
        return sym_freq[lo] > f ? lo + 1 : lo;
    }
};

// The decoder's model: sym_cum[i], the total count of the symbols after i, searched for the
// symbol whose interval holds the coded value.
struct DecoderModel : SymbolOrder
{
    std::uint32_t sym_cum[N_CHAR + 1];

    void Start()
    {
        SymbolOrder::Start();
        for (int i = 0; i <= N_CHAR; ++i)
            sym_cum[i] = std::uint32_t(N_CHAR - i);
    }

    void Update(int sym)
    {
        if (sym_cum[0] >= MAX_CUM) {
            Halve();
            std::uint32_t c = 0;
            for (int i = N_CHAR; i >= 0; --i) {
                sym_cum[i] = c;
                c += sym_freq[i];
            }
        }
        IncrementPrefix(sym_cum, Count(sym));
    }

    // Adds 1 to values[0 .. count - 1], four at a time.
    static void IncrementPrefix(std::uint32_t *values, int count)
    {
        using Lanes = std::uint32_t __attribute__((vector_size(16)));
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            Lanes lanes;
            std::memcpy(&lanes, values + k, sizeof lanes);
            lanes += 1;
            std::memcpy(values + k, &lanes, sizeof lanes);
        }
        for (; k < count; ++k)
            ++values[k];
    }
};

// The encoder's model: the counts in a Fenwick tree, so that a symbol's interval and its update
// take a few steps whatever its place (the decoder's running totals take as many as its place,
// about 160 for bytes that do not repeat).
struct EncoderModel : SymbolOrder
{
    std::uint32_t tree[N_CHAR + 1]; // tree[i]: the counts of places (i - lowest bit of i, i]
    std::uint32_t total = 0;

    void Start()
    {
        SymbolOrder::Start();
        Build();
    }

    void Build()
    {
        total = 0;
        for (int i = 1; i <= N_CHAR; ++i) {
            tree[i] = sym_freq[i];
            total += sym_freq[i];
        }
        for (int i = 1; i <= N_CHAR; ++i) {
            const int parent = i + (i & -i);
            if (parent <= N_CHAR)
                tree[parent] += tree[i];
        }
    }

    // The total count of places 1 to i.
    std::uint32_t CountUpTo(int i) const
    {
        std::uint32_t sum = 0;
        for (; i > 0; i &= i - 1)
            sum += tree[i];
        return sum;
    }

    void Update(int sym)
    {
        if (total >= MAX_CUM) {
            Halve();
            Build();
        }
        for (int i = Count(sym); i <= N_CHAR; i += i & -i)
            ++tree[i];
        ++total;
    }
};

// Earlier occurrences of each 3-byte string within the window, by a hash of the string: the head
// of each chain is the latest position, each position links to the previous one of its chain.
// Positions are stored plus one, 0 ending a chain.
struct MatchFinder
{
    static constexpr int kHashBits = 13;
    std::uint32_t head[1 << kHashBits];
    std::uint32_t prev[N];

    void Start() { std::memset(head, 0, sizeof head); }

    static std::uint32_t Hash(const std::uint8_t *at)
    {
        const std::uint32_t v = std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    // Position pos of the data (with at least 3 bytes from it) joins its chain.
    void Insert(const std::uint8_t *data, std::uint32_t pos)
    {
        const std::uint32_t h = Hash(data + pos);
        prev[pos & (N - 1)] = head[h];
        head[h] = pos + 1;
    }

    // Number of equal bytes at a and b, at most limit.
    static int MatchLength(const std::uint8_t *a, const std::uint8_t *b, int limit)
    {
        int i = 0;
        for (; i + 8 <= limit; i += 8) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) {
                const std::uint64_t diff = x ^ y;
                if constexpr (std::endian::native == std::endian::little)
                    return i + std::countr_zero(diff) / 8;
                else
                    return i + std::countl_zero(diff) / 8;
            }
        }
        while (i < limit && a[i] == b[i])
            ++i;
        return i;
    }

    // The longest match of more than THRESHOLD bytes (at most limit) for the string at pos among
    // the chain's candidates, the nearest of equal ones; 0 when there is none. pos itself is not
    // in the chains yet.
    int Find(const std::uint8_t *data, std::uint32_t pos, int limit, int *distance) const
    {
        std::uint32_t link = head[Hash(data + pos)];
        int best = THRESHOLD;
        const std::uint8_t *const key = data + pos;
        for (int chain = kMaxChain; link != 0 && chain > 0; --chain) {
            const std::uint32_t candidate = link - 1;
            const std::uint32_t dist = pos - candidate;
            if (dist > std::uint32_t(kMaxDistance))
                break;
            const std::uint8_t *const at = data + candidate;
            // Only a candidate that also matches the byte past the best so far can be longer.
            if (at[best] == key[best]) {
                const int length = MatchLength(at, key, limit);
                if (length > best) {
                    best = length;
                    *distance = int(dist);
                    if (length >= limit)
                        break;
                }
            }
            link = prev[candidate & (N - 1)];
        }
        return best > THRESHOLD ? best : 0;
    }
};

// The coded bits, most significant first, into a byte array grown by doubling.
struct BitWriter
{
    QByteArray *out = nullptr;
    qsizetype length = 0;
    std::uint64_t bits = 0; // the last `count` of them not yet written
    int count = 0;

    // The low n bits of value (n at most 32, no higher bit set).
    void Put(std::uint32_t value, int n)
    {
        bits = bits << n | value;
        count += n;
        while (count >= 8) {
            count -= 8;
            if (length == out->size())
                out->resize(qMax<qsizetype>(out->size() * 2, 256));
            out->data()[length++] = char(bits >> count);
        }
    }

    // n copies of the bit.
    void Repeat(int bit, int n)
    {
        for (; n > 0; n -= 32) {
            const int k = qMin(n, 32);
            Put(bit ? std::uint32_t((std::uint64_t(1) << k) - 1) : 0, k);
        }
    }
};

// The coded bits of the input, bits past its end read as 0 and counted.
struct BitReader
{
    const std::uint8_t *in = nullptr;
    qsizetype size = 0;
    qsizetype pos = 0; // bytes read, those past the end included
    std::uint32_t buffer = 0;
    std::uint32_t mask = 0;

    int GetBit()
    {
        if ((mask >>= 1) == 0) {
            buffer = pos < size ? in[pos] : 0;
            ++pos;
            mask = 128;
        }
        return (buffer & mask) != 0;
    }

    // Read further past the end than a stream's own end needs: the stream is cut short.
    bool Overrun() const { return pos > size + kLookaheadBytes; }
};

// The codec's working state: the encoder's match chains, the decoder's ring and both directions'
// model and coder registers.
struct Codec
{
    EncoderModel encoderModel;
    DecoderModel decoderModel;
    MatchFinder finder;
    std::uint8_t text_buf[N];

    std::uint32_t low = 0;
    std::uint32_t high = Q4;
    std::uint32_t value = 0;
    int shifts = 0;

    BitWriter writer;
    BitReader reader;

    // One bit followed by the pending opposite bits.
    void Output(int bit)
    {
        writer.Put(std::uint32_t(bit), 1);
        if (shifts > 0) {
            writer.Repeat(!bit, shifts);
            shifts = 0;
        }
    }

    // Narrows [low, high) to [a, b) of total t and shifts out the settled bits: the leading bits
    // that low and high - 1 share, all at once, then the pending ones while the interval
    // straddles the middle within its middle half.
    void EncodeInterval(std::uint32_t a, std::uint32_t b, std::uint32_t t)
    {
        constexpr int kBits = M + 2; // of low and high
        const std::uint32_t range = high - low;
        high = low + (range * b) / t;
        low += (range * a) / t;
        const int settled = std::countl_zero(low ^ (high - 1)) - (32 - kBits);
        if (settled > 0) {
            const std::uint32_t prefix = low >> (kBits - settled);
            Output(int(prefix >> (settled - 1)));
            writer.Put(prefix & ((1u << (settled - 1)) - 1), settled - 1);
            low = (low - (prefix << (kBits - settled))) << settled;
            high = (high - (prefix << (kBits - settled))) << settled;
        }
        while (low >= Q1 && high <= Q3) {
            ++shifts;
            low = 2 * (low - Q1);
            high = 2 * (high - Q1);
        }
    }

    void EncodeChar(int ch)
    {
        const int sym = encoderModel.char_to_sym[ch];
        const std::uint32_t after = encoderModel.total - encoderModel.CountUpTo(sym);
        EncodeInterval(after, after + encoderModel.sym_freq[sym], encoderModel.total);
        encoderModel.Update(sym);
    }

    void EncodePosition(int position)
    {
        EncodeInterval(kPosition.cum[position + 1], kPosition.cum[position], kPositionTotal);
    }

    void EncodeEnd()
    {
        ++shifts;
        Output(low < Q1 ? 0 : 1);
        // Seven zero bits complete the last byte; bits still short of a byte are dropped.
        writer.Put(0, 7);
    }

    // LZSS over the whole input, greedy as the published encoder: at each position the longest
    // earlier match within the window (the nearest of equal ones) or a literal. Matches are found
    // in hash chains, a bounded number of candidates each, rather than in the published encoder's
    // binary tree, whose upkeep at every byte cost several times the rest of the encoding.
    void Encode(const std::uint8_t *data, std::uint32_t size)
    {
        encoderModel.Start();
        finder.Start();
        low = 0;
        high = Q4;
        shifts = 0;
        // Positions from which 3 bytes can be hashed.
        const std::uint32_t hashable = size >= 3 ? size - 2 : 0;
        std::uint32_t pos = 0;
        while (pos < size) {
            const int limit = int(std::min<std::uint32_t>(F, size - pos));
            int distance = 0;
            int length = pos < hashable ? finder.Find(data, pos, limit, &distance) : 0;
            if (length > THRESHOLD) {
                EncodeChar(255 - THRESHOLD + length);
                EncodePosition(distance - 1);
            } else {
                length = 1;
                EncodeChar(data[pos]);
            }
            const std::uint32_t end = std::min(pos + std::uint32_t(length), hashable);
            for (std::uint32_t at = pos; at < end; ++at)
                finder.Insert(data, at);
            pos += std::uint32_t(length);
        }
        EncodeEnd();
    }

    void StartDecode()
    {
        low = 0;
        high = Q4;
        value = 0;
        for (int i = 0; i < M + 2; ++i)
            value = 2 * value + reader.GetBit();
    }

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
            value = 2 * value + reader.GetBit();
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
            base = base[half] > x ? base + half : base;
            n -= half;
        }
        return int(base - cumulative) + (base[0] > x ? 1 : 0);
    }

    int DecodeChar()
    {
        const std::uint32_t range = high - low;
        const std::uint32_t *cum = decoderModel.sym_cum;
        const int sym = FirstAtMost(cum, N_CHAR, ((value - low + 1) * cum[0] - 1) / range);
        DecodeInterval(cum[sym], cum[sym - 1], cum[0], range);
        const int ch = decoderModel.sym_to_char[sym];
        decoderModel.Update(sym);
        return ch;
    }

    int DecodePosition()
    {
        const std::uint32_t range = high - low;
        const int position = FirstAtMost(kPosition.cum, N, ((value - low + 1) * kPositionTotal - 1) / range) - 1;
        DecodeInterval(kPosition.cum[position + 1], kPosition.cum[position], kPositionTotal, range);
        return position;
    }

    // Decodes textsize bytes into out; false when the input ends first (read past its end
    // further than a stream's end needs).
    bool Decode(std::uint32_t textsize, QByteArray *out)
    {
        StartDecode();
        decoderModel.Start();
        std::memset(text_buf, ' ', N - F);
        int r = N - F;
        char *dst = out->data();
        qsizetype count = 0;
        while (count < qsizetype(textsize)) {
            if (reader.Overrun())
                return false;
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
                for (int k = 0; k < length; ++k) {
                    const std::uint8_t byte = text_buf[(start + k) & (N - 1)];
                    dst[count++] = char(byte);
                    text_buf[r++] = byte;
                    r &= N - 1;
                }
            }
        }
        // The last symbol may itself have been read from past the end.
        return !reader.Overrun();
    }

    // The length header and the coded bits of the input (under 4 GiB) into out.
    void Compress(QByteArrayView input, QByteArray *out)
    {
        const auto textsize = std::uint32_t(input.size());
        out->resize(kHeaderSize + input.size() / 2 + 64);
        qToLittleEndian(textsize, out->data());
        writer = BitWriter{out, kHeaderSize};
        if (textsize > 0)
            Encode(reinterpret_cast<const std::uint8_t *>(input.data()), textsize);
        out->resize(writer.length);
        writer.out = nullptr;
    }

    // The announced length of the input, at most maxLength and what the input can hold
    // (maxExpansion), expanded into out; false (out empty) when it cannot be.
    bool Expand(QByteArrayView input, qint64 maxLength, qint64 maxExpansion, QByteArray *out)
    {
        if (input.size() < kHeaderSize)
            return false;
        const auto textsize = qFromLittleEndian<std::uint32_t>(input.data());
        // A length over the bound, or over what the input could hold, is refused before any work.
        if (qint64(textsize) > maxLength || qint64(textsize) > maxExpansion)
            return false;
        if (textsize == 0)
            return true;
        reader = BitReader{reinterpret_cast<const std::uint8_t *>(input.data()) + kHeaderSize,
                           input.size() - kHeaderSize};
        // Grown as bytes are produced, so a false header costs no memory beyond what is decoded.
        out->resize(qMin<qint64>(textsize, qint64(input.size()) * 8 + 4096));
        if (!Decode(textsize, out)) {
            *out = QByteArray();
            return false;
        }
        return true;
    }
};

} // namespace lzari

struct CLzariCodec::State : lzari::Codec
{
};

CLzariCodec::CLzariCodec() = default;

CLzariCodec::~CLzariCodec() = default;

void CLzariCodec::Reset()
{
    m_state.reset();
    m_output = QByteArray();
}

qint64 CLzariCodec::MaxExpandedLengthOf(qint64 compressedLength)
{
    if (compressedLength < lzari::kHeaderSize)
        return 0;
    return (compressedLength - lzari::kHeaderSize + lzari::kLookaheadBytes) * kMaxExpansionPerByte;
}

CLzariCodec::State &CLzariCodec::state()
{
    // Left uninitialized: each operation starts what it uses.
    if (!m_state)
        m_state.reset(new State);
    return *m_state;
}

bool CLzariCodec::Compress(QByteArrayView input)
{
    m_output = QByteArray();
    if (quint64(input.size()) > 0xFFFFFFFFu)
        return false;
    state().Compress(input, &m_output);
    return true;
}

bool CLzariCodec::Expand(QByteArrayView input)
{
    m_output = QByteArray();
    return state().Expand(input, m_maxExpandedLength, MaxExpandedLengthOf(input.size()), &m_output);
}

QByteArray CLzariCodec::CompressBytes(QByteArrayView input)
{
    CLzariCodec codec;
    codec.Compress(input);
    return codec.TakeOutput();
}

bool CLzariCodec::ExpandBytes(QByteArrayView input, QByteArray *output)
{
    CLzariCodec codec;
    const bool ok = codec.Expand(input);
    if (output)
        *output = codec.TakeOutput();
    return ok;
}
