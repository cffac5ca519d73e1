#include "platform/render/row_deflate.hpp"

#include "platform/render/deflate_codes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::render {
namespace {

using namespace deflate;

// Input bytes a block's codes are fitted to: a stretch of a screen, about 80 rows of 1080 RGB.
constexpr std::size_t block_input = 256 * 1024;
// A copy shorter than this costs about as much as its literals.
constexpr std::size_t min_copy = 4;

// How many of the first `n` bytes at `a` and `b` are the same.
std::size_t same_run(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + static_cast<std::size_t>(__builtin_ctzll(x ^ y) >> 3);  // little-endian hosts
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// A copy, after the literals before it. Literals are not listed one by one (they are the
// block's own bytes): a block of them would need a list four times its size.
struct Token {
    std::uint32_t literals;  // bytes sent as literals before the copy
    std::uint16_t length;
    std::uint16_t distance;
};

struct Tokens {
    std::vector<Token> list;
    std::uint32_t pending = 0;  // literals since the last copy
    std::array<std::uint32_t, 286> literals{};
    std::array<std::uint32_t, 30> distances{};
};

void copy_tokens(Tokens& t, std::size_t length, std::size_t distance) {
    const unsigned symbol = distance_symbols[distance];
    while (length) {
        std::size_t take = std::min(length, max_match);
        if (length - take > 0 && length - take < 3) take = length - 3;  // the rest must make a copy too
        t.list.push_back({t.pending, static_cast<std::uint16_t>(take), static_cast<std::uint16_t>(distance)});
        t.pending = 0;
        ++t.literals[257 + length_symbols[take]];
        ++t.distances[symbol];
        length -= take;
    }
}

// Earlier places of the stream by the hash of their first min_copy bytes, nearest first: a
// short search over them finds what repeats along a row and a few rows up (letters, stars,
// the edges of a panel), which the row above and the byte before miss. Places are filed by
// their position in everything this table has seen (+ 1; 0: none), so they stay true when the
// caller moves the bytes of one piece's end before the next; a piece's bytes are read from
// `m_data`, which is where the position `m_shift` sits now.
class Places {
public:
    Places()
        // On the heap, not in each thread's static storage, which every thread would clear at
        // its start; the chain needs no clearing, the heads say where it begins.
        : m_head(new std::uint32_t[1u << hash_bits]()), m_prev(new std::uint32_t[max_distance]) {}
    // A new stream: every place filed before lies beyond a copy's reach from its first byte.
    void restart() { m_next += max_distance + 1; }
    // The piece's bytes at `data`, its first `kept` of them the stream's last before the piece.
    void piece(const std::uint8_t* data, std::size_t size, std::size_t kept) {
        m_data = data;
        m_size = size;
        m_shift = m_next - kept;
    }
    // Places [from, to) of the piece are filed next. Positions are 32 bits: well before they
    // run out, the places within reach move down near 0 and the rest are forgotten.
    void room(std::size_t from, std::size_t to) {
        if (m_shift + to < 0xFFFFFFF0u) return;
        const std::uint64_t here = m_shift + from, reach = here - std::min<std::uint64_t>(here, max_distance);
        const std::uint64_t down = reach / max_distance * max_distance;  // the chain's slots stay where they are
        auto moved = [down](std::uint32_t& v) { v = v > down ? static_cast<std::uint32_t>(v - down) : 0; };
        std::for_each(m_head.get(), m_head.get() + (1u << hash_bits), moved);
        std::for_each(m_prev.get(), m_prev.get() + max_distance, moved);
        m_shift -= down;
    }
    // The stream has gone to the piece's end.
    void piece_done() { m_next = m_shift + m_size; }
    // Files place `p` (once) under its hash.
    void add(std::size_t p) {
        if (p + min_copy > m_size) return;
        const auto at = static_cast<std::uint32_t>(p + m_shift);
        std::uint32_t& head = m_head[hash(p)];
        m_prev[at & (max_distance - 1)] = head;
        head = at + 1;
    }
    // The longest copy for `p` of at most `left` bytes, from a place within reach: at least
    // `best` long to be taken (else `best` and `distance` stay as they are).
    void longest(std::size_t p, std::size_t left, std::size_t& best, std::size_t& distance) const {
        if (p + min_copy > m_size || left < min_copy) return;
        const std::uint8_t* here = m_data + p;
        const std::size_t wanted = std::min(left, nice_length);
        const std::uint32_t pos = static_cast<std::uint32_t>(p + m_shift);
        std::uint32_t next = m_head[hash(p)];
        for (unsigned tries = 0; next && tries < max_tries && best < wanted; ++tries) {
            const std::uint32_t at = next - 1;
            if (pos - at > max_distance) break;
            next = m_prev[at & (max_distance - 1)];
            const std::uint8_t* there = here - (pos - at);
            if (best && (best >= left || there[best] != here[best])) continue;
            const std::size_t n = same_run(here, there, left);
            if (n > best && n >= min_copy) {
                best = n;
                distance = pos - at;
            }
        }
    }

private:
    static constexpr unsigned hash_bits = 14;
    // Places tried for each copy, and a copy long enough to stop looking: a screen's repeats
    // are found in the first few, and more buys little.
    static constexpr unsigned max_tries = 12;
    static constexpr std::size_t nice_length = 64;
    std::uint32_t hash(std::size_t p) const {
        std::uint32_t v;
        std::memcpy(&v, m_data + p, 4);
        return (v * 0x9E3779B1u) >> (32 - hash_bits);
    }
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::uint64_t m_shift = 0;                // the position of m_data[0]
    std::uint64_t m_next = 0;                 // of the next byte to come
    std::unique_ptr<std::uint32_t[]> m_head;  // place + 1 of each hash's latest, 0: none
    std::unique_ptr<std::uint32_t[]> m_prev;  // place + 1 of the one before it
};

// What a symbol costs, in bits with its extra bits, by the codes of the piece's block before
// (a byte it did not use: more than most): a short copy is taken only where it costs less than
// its bytes as literals, as it may not when a few bytes are most of the literals.
class Prices {
public:
    void reset() {
        m_literal.fill(8);
        for (unsigned s = 0; s < 29; ++s) m_length[s] = 7 + length_extra[s];
        for (unsigned s = 0; s < 30; ++s) m_distance[s] = 5 + distance_extra[s];
    }
    // A piece's first block, before any codes: its literals priced as often as a sample of its
    // bytes holds each.
    void guess(const std::uint8_t* data, std::size_t from, std::size_t to) {
        std::array<std::uint32_t, 256> seen{};
        std::uint32_t total = 0;
        for (std::size_t i = from; i < to; i += 7, ++total) ++seen[data[i]];
        for (unsigned s = 0; s < 256; ++s)
            m_literal[s] = std::clamp(static_cast<unsigned>(std::log2((total + 1.0) / (seen[s] + 0.5)) + 0.5), 1u, 15u);
    }
    void learn(const std::uint8_t* literal_lengths, const std::uint8_t* distance_lengths) {
        auto bits = [](std::uint8_t length) { return length ? length : 12; };
        for (unsigned s = 0; s < 256; ++s) m_literal[s] = bits(literal_lengths[s]);
        for (unsigned s = 0; s < 29; ++s) m_length[s] = bits(literal_lengths[257 + s]) + length_extra[s];
        for (unsigned s = 0; s < 30; ++s) m_distance[s] = bits(distance_lengths[s]) + distance_extra[s];
    }
    bool copy_pays(const std::uint8_t* bytes, std::size_t length, std::size_t distance) const {
        unsigned literals = 0;
        for (std::size_t i = 0; i < length; ++i) literals += m_literal[bytes[i]];
        return m_length[length_symbols[length]] + m_distance[distance_symbols[distance]] < literals;
    }

private:
    std::array<unsigned, 256> m_literal{};
    std::array<unsigned, 29> m_length{};
    std::array<unsigned, 30> m_distance{};
};

// The best copy at `p`: the byte before or the row above when one runs for long, else the
// longest of those and what the places find, if it costs less than its literals.
struct Copy {
    std::size_t length = 0, distance = 0;
};
Copy best_copy(const std::uint8_t* data, std::size_t p, std::size_t to, std::size_t row, const Places& places,
               const Prices& prices) {
    // One copy at most as long as deflate's longest: past it the choice is made again, so a
    // long run of a row above that is also a run of one byte goes by the cheaper distance.
    const std::size_t left = std::min(to - p, max_match);
    Copy c;
    // The byte before first: as long a copy from the row above costs ten bits more for its
    // distance.
    if (p >= 1) c = {same_run(data + p, data + p - 1, left), 1};
    if (row <= max_distance && p >= row && c.length < left) {
        const std::size_t up = same_run(data + p, data + p - row, left);
        if (up > c.length) c = {up, row};
    }
    if (c.length >= 32) return c;  // most of a screen: no need to look for a longer run
    if (c.length < min_copy) c = {};
    places.longest(p, left, c.length, c.distance);
    if (c.length >= min_copy && c.length < 32 && !prices.copy_pays(data + p, c.length, c.distance)) c = {};
    return c;
}

// The bytes [from, to) of `data` as tokens: copies where one runs for at least min_copy bytes,
// else literals. A copy is put off by one byte when the next place starts a longer one.
void tokenize(const std::uint8_t* data, std::size_t from, std::size_t to, std::size_t row, Places& places,
              const Prices& prices, Tokens& t) {
    // Long copies (mostly rows the same as above) leave their inner places out: the row above
    // holds the same bytes, filed already.
    constexpr std::size_t filed_within = 32;
    Copy here = from < to ? best_copy(data, from, to, row, places, prices) : Copy{};
    for (std::size_t p = from; p < to;) {
        if (here.length < min_copy) {
            ++t.pending;
            ++t.literals[data[p]];
            places.add(p);
            ++p;
            if (p < to) here = best_copy(data, p, to, row, places, prices);
            continue;
        }
        places.add(p);
        if (here.length < filed_within && p + 1 < to) {
            const Copy next = best_copy(data, p + 1, to, row, places, prices);
            if (next.length > here.length) {
                ++t.pending;
                ++t.literals[data[p]];
                ++p;
                here = next;
                continue;
            }
        }
        copy_tokens(t, here.length, here.distance);
        if (here.length < filed_within)
            for (std::size_t q = p + 1; q < p + here.length; ++q) places.add(q);
        p += here.length;
        if (p < to) here = best_copy(data, p, to, row, places, prices);
    }
}


// Writes `data`'s [from, to) as stored blocks, the last of them final when `final`.
void write_stored(BitWriter& bits, const std::uint8_t* data, std::size_t from, std::size_t to, bool final) {
    do {
        const std::size_t n = std::min(to - from, max_stored);
        bits.put(final && from + n == to ? 1 : 0, 1);
        bits.put(0, 2);
        bits.align();
        const std::uint8_t len[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)};
        bits.bytes(len, 4);
        bits.bytes(data + from, n);
        from += n;
    } while (from < to);
}

// A code needs two symbols at least to be whole: symbol 0, then 1, is counted where fewer are used.
void use_two_at_least(std::uint32_t* freq, std::size_t n) {
    while (std::count_if(freq, freq + n, [](std::uint32_t f) { return f != 0; }) < 2) freq[freq[0] ? 1 : 0] += 1;
}

// One block of `data`'s [from, to): dynamic codes, or stored when those would not be smaller.
void write_block(BitWriter& bits, const std::uint8_t* data, std::size_t from, std::size_t to, std::size_t row, bool final,
                 Places& places, Prices& prices, Tokens& t, Header& h) {
    t.list.clear();
    t.pending = 0;
    t.literals.fill(0);
    t.distances.fill(0);
    tokenize(data, from, to, row, places, prices, t);
    t.literals[256] = 1;  // end of block
    use_two_at_least(t.literals.data(), t.literals.size());
    use_two_at_least(t.distances.data(), t.distances.size());

    h.symbols.clear();
    h.extras.clear();
    h.freq.fill(0);
    std::uint8_t* lit = h.lengths.data();
    code_lengths(t.literals.data(), 286, 15, lit);
    std::array<std::uint8_t, 30> dist{};
    code_lengths(t.distances.data(), 30, 15, dist.data());
    prices.learn(lit, dist.data());
    h.literal_count = 286;
    while (h.literal_count > 257 && lit[h.literal_count - 1] == 0) --h.literal_count;
    h.distance_count = 30;
    while (h.distance_count > 1 && dist[h.distance_count - 1] == 0) --h.distance_count;
    std::copy(dist.begin(), dist.begin() + h.distance_count, lit + h.literal_count);
    run_length(h);
    use_two_at_least(h.freq.data(), h.freq.size());
    code_lengths(h.freq.data(), 19, 7, h.code_lengths.data());
    h.length_code_count = 19;
    while (h.length_code_count > 4 && h.code_lengths[length_code_order[h.length_code_count - 1]] == 0) --h.length_code_count;

    // Its size against the bytes stored as they are.
    std::uint64_t cost = 3 + 14 + 3 * h.length_code_count;
    for (std::size_t i = 0; i < h.symbols.size(); ++i) cost += h.code_lengths[h.symbols[i]] + run_length_extra_bits[h.symbols[i]];
    for (unsigned s = 0; s < 286; ++s)
        if (t.literals[s]) cost += std::uint64_t{t.literals[s]} * (lit[s] + (s > 256 ? length_extra[s - 257] : 0));
    for (unsigned s = 0; s < 30; ++s) cost += std::uint64_t{t.distances[s]} * (dist[s] + distance_extra[s]);
    const std::size_t n = to - from;
    if (cost / 8 + 1 >= n + 5 * (n / max_stored + 1)) {
        write_stored(bits, data, from, to, final);
        return;
    }

    std::array<std::uint16_t, 286> lit_codes{};
    std::array<std::uint16_t, 30> dist_codes{};
    codes_of(lit, h.literal_count, lit_codes.data());  // past literal_count: the distance lengths
    codes_of(dist.data(), 30, dist_codes.data());
    codes_of(h.code_lengths.data(), 19, h.codes.data());
    bits.put(final ? 1 : 0, 1);
    bits.put(2, 2);  // dynamic codes
    bits.put(h.literal_count - 257, 5);
    bits.put(h.distance_count - 1, 5);
    bits.put(h.length_code_count - 4, 4);
    for (unsigned i = 0; i < h.length_code_count; ++i) bits.put(h.code_lengths[length_code_order[i]], 3);
    for (std::size_t i = 0; i < h.symbols.size(); ++i) {
        const std::uint8_t s = h.symbols[i];
        bits.put(h.codes[s], h.code_lengths[s]);
        if (run_length_extra_bits[s]) bits.put(h.extras[i], run_length_extra_bits[s]);
    }
    auto put_literals = [&](std::size_t at, std::size_t n) {
        for (const std::uint8_t* b = data + at; n--; ++b) bits.put(lit_codes[*b], lit[*b]);
    };
    std::size_t at = from;
    for (const Token& k : t.list) {
        put_literals(at, k.literals);
        at += k.literals;
        const unsigned ls = length_symbols[k.length], ds = distance_symbols[k.distance];
        bits.put(lit_codes[257 + ls], lit[257 + ls]);
        bits.put(k.length - length_base[ls], length_extra[ls]);
        bits.put(dist_codes[ds], dist[ds]);
        bits.put(static_cast<std::uint32_t>(k.distance - distance_base[ds]), distance_extra[ds]);
        at += k.length;
    }
    put_literals(at, to - at);
    bits.put(lit_codes[256], lit[256]);
}

}  // namespace

std::size_t row_deflate_bound(std::size_t size) {
    // Stored at worst: 5 bytes a stored block, a byte of a block's header bits, and the end.
    return size + 6 * (size / max_stored + size / block_input + 2) + 16;
}

struct RowDeflater::State {
    Places places;
    Prices prices;
    bool priced = false;     // by a block of the stream before
    std::size_t row = 0;
    std::uint64_t sent = 0;  // the stream's bytes so far
    Tokens tokens;
    Header header;

    void start(std::size_t row_bytes) {
        places.restart();
        prices.reset();
        priced = false;
        row = row_bytes;
        sent = 0;
    }
    // The `size` bytes at `data` + `kept`, after the stream's last `kept` bytes at `data`,
    // filed already.
    std::size_t write(const std::uint8_t* data, std::size_t kept, std::size_t size, bool last, std::uint8_t* out) {
        BitWriter bits(out);
        const std::size_t end = kept + size;
        if (!priced) prices.guess(data, kept, std::min(end, kept + block_input));
        priced = true;
        std::size_t from = kept;
        do {
            const std::size_t to = std::min(end, from + block_input);
            places.room(from, to);
            write_block(bits, data, from, to, row, last && to == end, places, prices, tokens, header);
            from = to;
        } while (from < end);
        places.piece_done();
        sent += size;
        if (!last && !bits.aligned()) {
            bits.put(0, 3);  // an empty stored block: its header bits, the byte boundary, its length
            bits.align();
            bits.bytes(reinterpret_cast<const std::uint8_t*>("\x00\x00\xFF\xFF"), 4);
        }
        bits.align();
        return bits.size();
    }
};

RowDeflater::RowDeflater() : m(std::make_unique<State>()) {}
RowDeflater::~RowDeflater() = default;
RowDeflater::RowDeflater(RowDeflater&&) noexcept = default;
RowDeflater& RowDeflater::operator=(RowDeflater&&) noexcept = default;

void RowDeflater::start(std::size_t row) { m->start(row); }

std::size_t RowDeflater::deflate(const std::uint8_t* data, std::size_t size, bool last, std::uint8_t* out) {
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(m->sent, max_distance));
    m->places.piece(data - kept, kept + size, kept);
    return m->write(data - kept, kept, size, last, out);
}

std::size_t row_deflate(const std::uint8_t* data, std::size_t size, std::size_t row, bool last, std::uint8_t* out,
                        std::size_t history) {
    thread_local RowDeflater::State s;  // its tables kept for the thread's next stream
    s.start(row);
    const std::size_t kept = std::min(history, max_distance);
    s.places.piece(data - kept, kept + size, 0);
    s.places.room(0, kept);
    for (std::size_t p = 0; p < kept; ++p) s.places.add(p);
    return s.write(data - kept, kept, size, last, out);
}

std::uint32_t adler32_joined(std::uint32_t adler_a, std::uint32_t adler_b, std::uint64_t length_b) {
    constexpr std::uint64_t base = 65521;
    const std::uint64_t rem = length_b % base;
    const std::uint64_t a1 = adler_a & 0xFFFF, a2 = adler_a >> 16, b1 = adler_b & 0xFFFF, b2 = adler_b >> 16;
    // Each sum starts from 1: B's first sum counts that 1 once too many, and its second counts
    // it once for each of B's bytes where A's first sum belongs.
    const std::uint64_t s1 = (a1 + b1 + base - 1) % base;
    const std::uint64_t s2 = (a2 + b2 + rem * a1 + base - rem) % base;
    return static_cast<std::uint32_t>(s2 << 16 | s1);
}

}  // namespace platform::render
