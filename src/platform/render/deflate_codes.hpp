#pragma once
// The parts of a deflate stream that any encoder of it needs (RFC 1951): the length and
// distance tables, a bit writer, Huffman codes of limited length, and a dynamic block's header
// of run-length coded code lengths. What to copy is row_deflate's business.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::render::deflate {

inline constexpr std::size_t max_stored = 65535, max_match = 258, max_distance = 32768;
inline constexpr std::uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::uint16_t distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                             193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The length symbol (less 257) of each copy length 0..258.
inline constexpr std::array<std::uint8_t, 259> length_symbols = [] {
    std::array<std::uint8_t, 259> t{};
    for (unsigned l = 3, s = 0; l <= 258; ++l) {
        while (s < 28 && length_base[s + 1] <= l) ++s;
        t[l] = static_cast<std::uint8_t>(s);
    }
    return t;
}();

// The distance symbol of each copy distance 1..32768.
inline const std::array<std::uint8_t, max_distance + 1> distance_symbols = [] {
    std::array<std::uint8_t, max_distance + 1> t{};
    for (unsigned d = 1, s = 0; d <= max_distance; ++d) {
        while (s < 29 && distance_base[s + 1] <= d) ++s;
        t[d] = static_cast<std::uint8_t>(s);
    }
    return t;
}();

// Bits into `out`, least significant first, a 32-bit word at a time.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : m_out(out) {}
    void put(std::uint32_t bits, unsigned count) {  // count <= 32
        m_acc |= std::uint64_t{bits} << m_count;
        m_count += count;
        if (m_count >= 32) {
            const auto word = static_cast<std::uint32_t>(m_acc);
            std::memcpy(m_out + m_size, &word, 4);
            m_size += 4;
            m_acc >>= 32;
            m_count -= 32;
        }
    }
    void align() {  // to the byte boundary, with zero bits
        while (m_count > 0) {
            m_out[m_size++] = static_cast<std::uint8_t>(m_acc);
            m_acc >>= 8;
            m_count = m_count > 8 ? m_count - 8 : 0;
        }
        m_acc = 0;
    }
    bool aligned() const { return m_count == 0; }
    void bytes(const std::uint8_t* p, std::size_t n) {  // only when aligned
        if (n) std::memcpy(m_out + m_size, p, n);  // an empty piece may have no bytes at all
        m_size += n;
    }
    std::size_t size() const { return m_size; }

private:
    std::uint8_t* m_out;
    std::size_t m_size = 0;
    std::uint64_t m_acc = 0;
    unsigned m_count = 0;
};

// Huffman code lengths of at most `limit` bits for `freq` (at least two symbols used): the
// tree's depths, then depths past the limit moved up and the code made whole again.
void code_lengths(const std::uint32_t* freq, unsigned n, unsigned limit, std::uint8_t* lengths);

// Canonical codes for `lengths`, bit-reversed to be sent least significant bit first.
void codes_of(const std::uint8_t* lengths, unsigned n, std::uint16_t* codes);

// The lengths of both codes, run-length coded for a dynamic block's header.
struct Header {
    std::array<std::uint8_t, 286 + 30> lengths{};
    unsigned literal_count = 257, distance_count = 1, length_code_count = 4;
    std::vector<std::uint8_t> symbols, extras;  // run-length symbols 0..18 and their extra bits
    std::array<std::uint32_t, 19> freq{};
    std::array<std::uint8_t, 19> code_lengths{};
    std::array<std::uint16_t, 19> codes{};
};

inline constexpr std::array<std::uint8_t, 19> length_code_order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Fills `h.symbols`, `h.extras` and `h.freq` from the first literal_count + distance_count of `h.lengths`.
void run_length(Header& h);

inline constexpr std::uint8_t run_length_extra_bits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

}  // namespace platform::render::deflate
