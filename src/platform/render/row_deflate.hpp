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

namespace platform::render {

// Room `row_deflate` needs for `size` bytes.
std::size_t row_deflate_bound(std::size_t size);

// Raw deflate blocks for the `size` bytes at `data`, rows `row` bytes apart, into `out` (with
// row_deflate_bound(size) bytes of room). The last block is final when `last`; otherwise the
// blocks end on a byte boundary, so that another stream's blocks may follow. The `history`
// bytes before `data` are the stream's bytes before these (as many as copies may reach back,
// 32 KiB): copies may come from them, so a long stream may be deflated a piece at a time with
// only its piece and the 32 KiB before it in memory. Returns the bytes written.
std::size_t row_deflate(const std::uint8_t* data, std::size_t size, std::size_t row, bool last, std::uint8_t* out,
                        std::size_t history = 0);

// The Adler-32 of A followed by B, from the sums of each and the length of B.
std::uint32_t adler32_joined(std::uint32_t adler_a, std::uint32_t adler_b, std::uint64_t length_b);

}  // namespace platform::render
