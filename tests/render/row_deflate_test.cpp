#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/render/row_deflate.hpp"

namespace {

namespace render = platform::render;
using Bytes = std::vector<std::uint8_t>;

// Inflated by zlib, which must reach the stream's end exactly at its last byte.
bool inflates_to(const Bytes& stream, const Bytes& expected) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    Bytes out(expected.size() + 64);
    z.next_in = const_cast<Bytes::value_type*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return whole && out == expected;
}

Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 r(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(r());
    return b;
}

Bytes rows_of_screen(std::size_t n) {  // runs of flat colour with edges, as a filtered screen gives
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = (i % 2161 == 0) ? 1 : (i / 700) % 9 == 0 ? static_cast<std::uint8_t>(i * 31) : 0;
    return b;
}

// Rows of `row` bytes, each but every fifth the same as the row above, and the others noise.
Bytes repeated_rows(std::size_t rows, std::size_t row) {
    Bytes b = noise(rows * row, 11);
    for (std::size_t y = 1; y < rows; ++y)
        if (y % 5) std::copy(b.begin() + static_cast<long>((y - 1) * row), b.begin() + static_cast<long>(y * row), b.begin() + static_cast<long>(y * row));
    return b;
}

// Bytes as often as the Fibonacci numbers, shuffled: a Huffman tree of these is 25 deep,
// deeper than a deflate code may be.
Bytes skewed() {
    Bytes b;
    for (std::uint32_t k = 0, f0 = 1, f1 = 1; k < 25; ++k, f1 = f0 + f1, f0 = f1 - f0) b.insert(b.end(), f0, static_cast<std::uint8_t>(k));
    std::shuffle(b.begin(), b.end(), std::mt19937(3));
    return b;
}

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// A word of noise, then bytes of noise and the word again `distance` after its start, `times`.
Bytes word_repeated(std::size_t word, std::size_t distance, std::size_t times) {
    Bytes b = noise(distance * times + word, 21);
    for (std::size_t k = 1; k <= times; ++k) std::copy(b.begin(), b.begin() + static_cast<long>(word), b.begin() + static_cast<long>(k * distance));
    return b;
}

// Rows of flat colour under the "sub" filter, a shade darker each row: the filter byte, the
// first pixel, then zeros.
Bytes shaded_rows(std::size_t rows, std::size_t row) {
    Bytes b(rows * row, 0);
    for (std::size_t y = 0; y < rows; ++y) {
        b[y * row] = 1;
        for (std::size_t c = 1; c <= 3; ++c) b[y * row + c] = static_cast<std::uint8_t>(200 - y / 8);
    }
    return b;
}

struct Piece {
    Bytes bytes;
    std::size_t row = 3241;
};

Bytes row_deflated(const Piece& p, bool last) {
    Bytes out(render::row_deflate_bound(p.bytes.size()));
    out.resize(render::row_deflate(p.bytes.data(), p.bytes.size(), p.row, last, out.data()));
    return out;
}

// Pieces deflated apart and joined read back as the pieces one after the other: stored blocks
// (noise), copies of the row above and of the byte before, several blocks in one piece, rows too
// long to copy, an empty piece, codes that had to be cut to deflate's longest, and a block
// whose longest copy is shorter than deflate's longest.
TEST(RowDeflate, JoinedPiecesInflateToThePiecesInOrder) {
    const std::vector<std::vector<Piece>> cases = {
        {{text("a")}, {text("b")}},
        {{Bytes{}}, {text("after nothing")}, {Bytes{}}},
        {{noise(70000, 1)}, {noise(5, 2)}, {noise(200000, 3)}},
        {{rows_of_screen(500000), 2161}, {rows_of_screen(123457), 2161}, {text("end")}},
        {{repeated_rows(400, 3241)}, {repeated_rows(9, 4)}, {repeated_rows(6, 40000), 40000}},
        {{text("abcabcabcabc")}, {noise(1000, 4)}, {rows_of_screen(300000)}, {noise(65535, 5)}, {rows_of_screen(9)}},
        {{skewed(), 40000}, {skewed(), 40000}},
        // Copies of 227 to 257 bytes and none of 258: a block whose longest length code is not
        // the last, so its literal code must be built from its own lengths only.
        {{Bytes(228, 0xa2), 6}, {Bytes(260, 7), 6}},
        // What repeats at the farthest a copy reaches, and one byte beyond it.
        {{word_repeated(300, 32768, 3)}, {word_repeated(300, 32769, 3)}, {word_repeated(4, 5, 1000), 5}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        Bytes joined, expected;
        for (std::size_t i = 0; i < cases[k].size(); ++i) {
            const Bytes part = row_deflated(cases[k][i], i + 1 == cases[k].size());
            joined.insert(joined.end(), part.begin(), part.end());
            expected.insert(expected.end(), cases[k][i].bytes.begin(), cases[k][i].bytes.end());
        }
        EXPECT_TRUE(inflates_to(joined, expected));
    }
    // What compresses is not stored: the skewed bytes take under three bits each.
    const Bytes s = skewed();
    EXPECT_LT(row_deflated({s, 40000}, true).size(), s.size() * 3 / 8);
}

// The search finds repeats at other distances than the row above and the byte before (letters
// along a row), and a long run goes by the cheap distance of one byte, not by the row above's.
TEST(RowDeflate, RepeatsAlongARowAndLongRunsCostLittle) {
    const Bytes words = word_repeated(300, 389, 400);  // 155 KiB, a quarter of it noise
    EXPECT_LT(row_deflated({words, 3241}, true).size(), words.size() * 3 / 10);
    // 1920 rows of a 1080-pixel screen: about 40 bits a row, not 150.
    const Bytes shaded = shaded_rows(1920, 3241);
    EXPECT_LT(row_deflated({shaded, 3241}, true).size(), 1920u * 6);
}

// `b` deflated `piece` bytes at a time, each piece after up to `history` bytes before it.
Bytes deflated_in_pieces(const Bytes& b, std::size_t row, std::size_t piece, std::size_t history) {
    Bytes joined;
    for (std::size_t at = 0; at < b.size() || at == 0; at += piece) {
        const std::size_t n = std::min(piece, b.size() - at), before = std::min(at, history);
        Bytes out(render::row_deflate_bound(n));
        out.resize(render::row_deflate(b.data() + at, n, row, at + n >= b.size(), out.data(), before));
        joined.insert(joined.end(), out.begin(), out.end());
        if (b.empty()) break;
    }
    return joined;
}

// A stream deflated a piece at a time after the bytes before each piece reads back whole, and
// its copies reach back into those bytes: a piece's first row, the same as the row above it,
// is a copy rather than literals.
TEST(RowDeflate, PiecesAfterTheirHistoryCopyFromIt) {
    const struct {
        Bytes bytes;
        std::size_t row, piece;
    } cases[] = {
        {repeated_rows(103, 3241), 3241, 3241 * 10 + 3241 * 3 / 2},
        {word_repeated(300, 32768, 3), 3241, 40000},
        {rows_of_screen(300000), 2161, 65536},
        {text("one piece"), 3241, 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes in pieces of " + std::to_string(c.piece));
        EXPECT_TRUE(inflates_to(deflated_in_pieces(c.bytes, c.row, c.piece, 32768), c.bytes));
    }
    // Noise rows, four of five the same as the row above, pieces starting mid-row: without
    // what came before, each piece after the first starts with half a row of literals at least.
    const Bytes rows = repeated_rows(103, 3241);
    const std::size_t piece = 3241 * 10 + 3241 * 3 / 2, pieces = (rows.size() + piece - 1) / piece;
    const std::size_t after = deflated_in_pieces(rows, 3241, piece, 32768).size();
    const std::size_t apart = deflated_in_pieces(rows, 3241, piece, 0).size();
    EXPECT_LT(after + (pieces - 1) * 3241 / 2, apart);
    EXPECT_LT(after, row_deflated({rows, 3241}, true).size() + 64 * pieces);
}

// `b` through one deflater `piece` bytes at a time, as a band is written: the stream's last
// 32 KiB before each piece moved to the front of a room whose rest is scribbled over first, so
// that what was found in a piece must be found again by where the bytes are now.
Bytes through_deflater(render::RowDeflater& d, const Bytes& b, std::size_t row, std::size_t piece) {
    constexpr std::size_t reach = 32768;
    Bytes room(reach + piece), joined;
    d.start(row);
    std::size_t kept = 0;
    for (std::size_t at = 0; at < b.size() || at == 0; at += piece) {
        const std::size_t n = std::min(piece, b.size() - at);
        std::fill(room.begin() + static_cast<long>(kept), room.end(), 0x5A);
        std::copy_n(b.begin() + static_cast<long>(at - kept), kept, room.begin());
        std::copy_n(b.begin() + static_cast<long>(at), n, room.begin() + static_cast<long>(kept));
        Bytes out(render::row_deflate_bound(n));
        out.resize(d.deflate(room.data() + kept, n, at + n >= b.size(), out.data()));
        joined.insert(joined.end(), out.begin(), out.end());
        kept = std::min(reach, at + n);
        if (b.empty()) break;
    }
    return joined;
}

// One deflater writes stream after stream, each a piece at a time: each reads back whole on its
// own (nothing copied from the stream before, nor from where its bytes were before they moved),
// and a piece copies from what the pieces before it held as the whole stream deflated at once
// does (a word that repeats 389 bytes on, neither the row above nor the byte before).
TEST(RowDeflate, ADeflaterCarriesAStreamFromPieceToPiece) {
    render::RowDeflater d;
    const Bytes words = word_repeated(300, 389, 400), rows = repeated_rows(103, 3241), screen = rows_of_screen(300000);
    const struct {
        const Bytes& bytes;
        std::size_t row, piece;
    } streams[] = {{words, 3241, 10000}, {words, 3241, 10000}, {rows, 3241, 3241 * 10 + 100}, {screen, 2161, 65536},
                   {rows, 3241, 1 << 20}, {Bytes{}, 3241, 4096}, {words, 3241, 777}};
    for (const auto& s : streams) {
        SCOPED_TRACE(std::to_string(s.bytes.size()) + " bytes in pieces of " + std::to_string(s.piece));
        EXPECT_TRUE(inflates_to(through_deflater(d, s.bytes, s.row, s.piece), s.bytes));
    }
    // A block's header a piece more than whole; each piece's first words as literals (what a
    // deflater that forgot the pieces before would write) are more than twice that.
    const std::size_t pieces = words.size() / 10000 + 1;
    EXPECT_LT(through_deflater(d, words, 3241, 10000).size(), row_deflated({words, 3241}, true).size() + 128 * pieces);
}

TEST(RowDeflate, AdlerSumsJoinAsTheSumOfTheWhole) {
    const Bytes data = noise(300000, 7);
    // Splits at the ends, and second parts shorter and longer than the sum's modulus.
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{65521}, std::size_t{234479}, data.size()}) {
        const auto a = static_cast<std::uint32_t>(adler32(1, data.data(), static_cast<uInt>(at)));
        const auto b = static_cast<std::uint32_t>(adler32(1, data.data() + at, static_cast<uInt>(data.size() - at)));
        EXPECT_EQ(render::adler32_joined(a, b, data.size() - at), adler32(1, data.data(), static_cast<uInt>(data.size())))
            << "split at " << at;
    }
}

}  // namespace
