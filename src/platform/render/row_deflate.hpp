#pragma once
// Deflating a picture's filtered rows. A screen is mostly rows, or stretches of rows, the same
// as the row above, and runs of one byte (flat colour under the "sub" filter): each place is
// tried against the byte before and the byte a row above first, and only where neither runs
// for long, against a few earlier places with the same next bytes (letters, icons, edges that
// repeat along a row or a few rows up). Copies are at most deflate's longest, so a long run is
// sent by the cheapest distance it allows; what matches nothing is a literal, and each block's
// codes are fitted to its symbols. On screens that gives smaller files than a general
// compressor's middle level in less than half its time. Pieces deflated apart (bands of a
// picture, on several cores) join into one stream.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::render {

// Room `row_deflate` needs for `size` bytes.
std::size_t row_deflate_bound(std::size_t size);

// Raw deflate blocks for the `size` bytes at `data`, rows `row` bytes apart, into `out` (with
// row_deflate_bound(size) bytes of room). The last block is final when `last`; otherwise the
// blocks end on a byte boundary, so that another stream's blocks may follow. The `history`
// bytes before `data` are the stream's bytes before these: copies may come from the last
// 32 KiB of them (as far back as a copy reaches). Returns the bytes written.
std::size_t row_deflate(const std::uint8_t* data, std::size_t size, std::size_t row, bool last, std::uint8_t* out,
                        std::size_t history = 0);

// One stream deflated a piece at a time, with only its piece and the 32 KiB before it in
// memory. What it found in earlier pieces (where each hash of bytes was seen, what the last
// block's codes made each symbol cost) carries to the next, so a piece costs its own bytes
// only, and the stream comes out as if deflated whole (but for where its blocks end). Kept
// from stream to stream, its tables need no clearing at a new one.
class RowDeflater {
public:
    RowDeflater();
    ~RowDeflater();
    RowDeflater(RowDeflater&&) noexcept;
    RowDeflater& operator=(RowDeflater&&) noexcept;

    // A new stream of rows `row` bytes apart: nothing of the one before is copied from.
    void start(std::size_t row);
    // The stream's next `size` bytes, as row_deflate writes them. The stream's last 32 KiB
    // before them (all of it, when shorter) must be in memory just before `data`, wherever
    // the caller has moved them since the piece before.
    std::size_t deflate(const std::uint8_t* data, std::size_t size, bool last, std::uint8_t* out);

    struct State;

private:
    std::unique_ptr<State> m;
};

// The Adler-32 of A followed by B, from the sums of each and the length of B.
std::uint32_t adler32_joined(std::uint32_t adler_a, std::uint32_t adler_b, std::uint64_t length_b);

}  // namespace platform::render
