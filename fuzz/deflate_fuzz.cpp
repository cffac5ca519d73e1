// The picture writer's own deflate on any bytes and any row length: zlib inflates every stream
// back to exactly the bytes given, alone and as bands joined one after another.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/render/row_deflate.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes inflated(const Bytes& stream, std::size_t expected) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) std::abort();
    Bytes out(expected + 1);
    z.next_in = const_cast<std::uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The stream must end at its last byte, with nothing over.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0) std::abort();
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

void deflate_into(Bytes& stream, const std::uint8_t* data, std::size_t size, std::size_t row, bool last) {
    const std::size_t at = stream.size();
    stream.resize(at + platform::render::row_deflate_bound(size));
    stream.resize(at + platform::render::row_deflate(data, size, row, last, stream.data() + at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose the row length and where a second band starts.
    if (size < 2) return 0;
    const std::size_t row = 1 + data[0] % 64, split_at = data[1];
    data += 2;
    size -= 2;
    Bytes whole;
    deflate_into(whole, data, size, row, true);
    if (inflated(whole, size) != Bytes(data, data + size)) std::abort();
    const std::size_t split = split_at < size ? split_at : size;
    Bytes joined;
    deflate_into(joined, data, split, row, false);
    deflate_into(joined, data + split, size - split, row, true);
    if (inflated(joined, size) != Bytes(data, data + size)) std::abort();
    return 0;
}
