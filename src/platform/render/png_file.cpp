// Writing PNGs: rows filtered and deflated a piece at a time, in bands on several cores.
#include "platform/render/png_file.hpp"
#include "platform/render/row_deflate.hpp"

#include <libdeflate.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace platform::render {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Rows y0..y1 filtered ("sub": each byte minus the same byte of the pixel to its left), each
// after its filter-type byte, into `raw`; `channels` 3 leaves out the alpha bytes.
void filter_rows(const std::uint8_t* rgba, int width, int pitch, int y0, int y1, int channels, std::uint8_t* raw) {
    const std::size_t out_row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const std::size_t in_row = static_cast<std::size_t>(width) * 4;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        std::uint8_t* dst = raw + static_cast<std::size_t>(y - y0) * (out_row + 1);
        dst[0] = 1;
        if (channels == 4) {
            std::memcpy(dst + 1, src, 4);
            for (std::size_t i = 4; i < in_row; ++i) dst[1 + i] = static_cast<std::uint8_t>(src[i] - src[i - 4]);
            continue;
        }
        std::memcpy(dst + 1, src, 3);
        // Two pixels at a time in a 64-bit word (each byte less the one four before it, no
        // borrow across bytes), their six bytes kept; a word's two bytes over are the next
        // pixel's, written after, so the last pixels go one by one.
        std::size_t x = 1;
        const std::size_t n = static_cast<std::size_t>(width);
        for (constexpr std::uint64_t high = 0x8080808080808080u; x + 2 < n; x += 2) {
            std::uint64_t a, b;
            std::memcpy(&a, src + 4 * x, 8);
            std::memcpy(&b, src + 4 * x - 4, 8);
            const std::uint64_t d = ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
            const std::uint64_t kept = (d & 0xFFFFFFu) | ((d >> 8) & 0xFFFFFF000000u);  // little-endian hosts
            std::memcpy(dst + 1 + 3 * x, &kept, 8);
        }
        for (; x < n; ++x) {
            const std::uint8_t* p = src + 4 * x;
            std::uint8_t* q = dst + 1 + 3 * x;
            q[0] = static_cast<std::uint8_t>(p[0] - p[-4]);
            q[1] = static_cast<std::uint8_t>(p[1] - p[-3]);
            q[2] = static_cast<std::uint8_t>(p[2] - p[-2]);
        }
    }
}

// The rows filtered at a time: about 40 rows of a 1080-wide screen, after as many rows before
// them as a copy may reach back to, so that a band needs no more than this in memory rather
// than all its filtered rows. The deflater carries what it found from piece to piece, so a
// smaller piece costs only the history moved and its own block; smaller still, the blocks'
// codes cost more than the pages saved.
constexpr std::size_t piece_input = 128 * 1024, reach = 32768;

struct Pieces {
    std::size_t rows, history_rows;
};
Pieces pieces_of(std::size_t row) {
    return {std::max<std::size_t>(1, piece_input / row), (reach + row - 1) / row};
}

// Room the deflated pieces of `rows` rows need.
std::size_t out_room_for(std::size_t rows, std::size_t row) {
    const Pieces p = pieces_of(row);
    std::size_t room = 0;
    for (std::size_t done = 0; done < rows; done += p.rows) room += row_deflate_bound(row * std::min(p.rows, rows - done));
    return room + row_deflate_bound(0);
}

// One band of rows, filtered and deflated a piece at a time into its stretch of the caller's
// buffers. A band other than the last is left open at its end (no final block, byte-aligned),
// so the bands joined make one deflate stream.
struct Band {
    std::uint8_t* raw = nullptr;  // room for a piece and the rows before it
    std::size_t raw_size = 0;     // the band's filtered bytes
    std::uint8_t* out = nullptr;
    std::size_t out_size = 0;
    std::uint32_t adler = 1;
    RowDeflater* deflater = nullptr;  // what it found in the band's pieces so far
};

void encode_band(const std::uint8_t* rgba, int width, int pitch, int y0, int y1, int channels, bool last, Band& band) {
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) + 1;
    const Pieces p = pieces_of(row);
    std::size_t history = 0;  // rows of the band before the piece, kept at the start of `raw`
    band.out_size = 0;
    band.deflater->start(row);
    int y = y0;
    do {
        const int to = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(y1 - y), p.rows)) + y;
        std::uint8_t* piece = band.raw + history * row;
        filter_rows(rgba, width, pitch, y, to, channels, piece);
        const std::size_t size = row * static_cast<std::size_t>(to - y);
        band.adler = libdeflate_adler32(band.adler, piece, size);
        band.out_size += band.deflater->deflate(piece, size, last && to == y1, band.out + band.out_size);
        // The last rows of this piece are the history of the next.
        const std::size_t rows = history + static_cast<std::size_t>(to - y), keep = std::min(rows, p.history_rows);
        std::memmove(band.raw, band.raw + (rows - keep) * row, keep * row);
        history = keep;
        y = to;
    } while (y < y1);
}

int usable_cores() {
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) return std::max(1, CPU_COUNT(&usable));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The bands' rooms for their pieces and their deflated bytes, and their deflaters' tables, of
// the last picture this thread encoded: a writer encoding picture after picture reuses them
// instead of faulting in fresh pages each time.
struct Scratch {
    std::unique_ptr<std::uint8_t[]> raw, out;
    std::vector<RowDeflater> deflaters;
    std::size_t raw_room = 0, out_room = 0;
    std::uint8_t* room(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& have, std::size_t need) {
        if (need > have) {
            buffer.reset(new std::uint8_t[need]);  // written before it is read
            have = need;
        }
        return buffer.get();
    }
};

}  // namespace

std::vector<std::uint8_t> encode_png(const std::uint8_t* rgba, int width, int height, int pitch, int max_bands, Alpha alpha) {
    const int channels = alpha == Alpha::dropped ? 3 : 4;
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) + 1;
    // A band for each 8 MiB of rows, on the cores this process may use, four at most unless
    // asked for more: a thread costs its start and the pages it touches (its rows, its
    // deflater's tables: over half a megabyte), and a phone's screen is written in a few
    // milliseconds on one, which more would shorten by two at most. A band under 64 rows is not
    // worth a thread.
    const auto by_size = static_cast<int>(std::min<std::size_t>(16, row * static_cast<std::size_t>(height) / (8u << 20)));
    const int cores = max_bands > 0 ? max_bands : std::min({usable_cores(), 4, std::max(1, by_size)});
    const int bands = std::clamp(height / 64, 1, std::min(cores, 16));
    std::vector<Band> parts(static_cast<std::size_t>(bands));
    std::vector<std::size_t> out_room(parts.size());
    std::size_t raw_total = 0, out_total = 0;
    const Pieces pieces = pieces_of(row);
    const std::size_t raw_room = row * (pieces.rows + pieces.history_rows);
    for (int b = 0; b < bands; ++b) {
        Band& band = parts[static_cast<std::size_t>(b)];
        const auto rows = static_cast<std::size_t>(height * (b + 1) / bands - height * b / bands);
        band.raw_size = row * rows;
        out_room[static_cast<std::size_t>(b)] = out_room_for(rows, row);
        raw_total += raw_room;
        out_total += out_room[static_cast<std::size_t>(b)];
    }
    thread_local Scratch scratch;
    std::uint8_t* raw = scratch.room(scratch.raw, scratch.raw_room, raw_total);
    std::uint8_t* out = scratch.room(scratch.out, scratch.out_room, out_total);
    if (scratch.deflaters.size() < parts.size()) scratch.deflaters.resize(parts.size());
    for (std::size_t b = 0; b < parts.size(); ++b) {
        parts[b].deflater = &scratch.deflaters[b];
        parts[b].raw = raw;
        parts[b].out = out;
        raw += raw_room;
        out += out_room[b];
    }
    std::vector<std::thread> workers;
    for (int b = 0; b < bands; ++b) {
        const int y0 = height * b / bands, y1 = height * (b + 1) / bands;
        auto work = [=, &parts] {
            encode_band(rgba, width, pitch, y0, y1, channels, b == bands - 1, parts[static_cast<std::size_t>(b)]);
        };
        if (b == bands - 1) {
            work();
            continue;
        }
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            work();  // no thread to be had: this band here
        }
    }
    for (auto& w : workers) w.join();

    std::size_t deflated = 0;
    for (const auto& part : parts) deflated += part.out_size;
    std::vector<std::uint8_t> z;
    z.reserve(deflated + 6);
    z.insert(z.end(), {0x78, 0x01});  // zlib header: deflate, 32 KiB window, fastest
    std::uint32_t adler = 1;
    for (const auto& part : parts) {
        z.insert(z.end(), part.out, part.out + part.out_size);
        adler = adler32_joined(adler, part.adler, part.raw_size);
    }
    put32(z, adler);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.reserve(z.size() + 64);
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    // 8 bits, RGB or RGBA, deflate, filtered rows, not interlaced
    header.insert(header.end(), {8, static_cast<std::uint8_t>(channels == 3 ? 2 : 6), 0, 0, 0});
    chunk(png, "IHDR", header.data(), header.size());
    chunk(png, "IDAT", z.data(), z.size());
    chunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace platform::render
