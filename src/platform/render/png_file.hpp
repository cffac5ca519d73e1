#pragma once
// PNG writing for screenshots: 8-bit RGB (screens) or RGBA, one fixed filter on every row,
// deflated by row_deflate (copies of the row above, runs, and a short search for what repeats),
// a large picture in bands of rows on several cores. Screens of flat colour and text compress
// well so; an adaptive filter search with a general compressor costs many times as long for
// files a little smaller.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::render {

// What becomes of the alpha bytes: kept (RGBA, as a picture for a pack or the gallery must be,
// clear pixels or not), or dropped (RGB), for a drawn screen: nothing lies behind it, and what
// its alpha bytes hold is only the blending's rounding (254 where translucent things were drawn
// over it).
enum class Alpha { kept, dropped };

// Rows of `width` RGBA pixels, `pitch` bytes apart, in at most `max_bands` bands (0: one for
// each 8 MiB of rows, on the cores this process may use, four at most: a phone's screen is one).
// One band when pictures are already encoded side by side.
std::vector<std::uint8_t> encode_png(const std::uint8_t* rgba, int width, int height, int pitch, int max_bands = 0,
                                     Alpha alpha = Alpha::kept);

// Reads a picture into a new RGBA surface (the caller frees it); null with SDL's error set
// when it cannot. 8-bit RGB and RGBA PNGs, what the screens are drawn from and written as, take
// a fast path; any other file goes to the general image reader.
// A picture preloaded (below) comes back as a surface over the preloaded pixels: read them only.
SDL_Surface* load_picture(const std::string& path);

// The fast path of load_picture alone, from any thread (it says nothing on failure): null for
// any other kind of picture, one preloaded, or one that cannot be read.
SDL_Surface* decode_png_picture(const std::string& path);

// Decodes the PNGs under `dirs` (on `threads` threads) for load_picture to hand out: a process
// about to fork its workers decodes them once, and the workers share the pixels (copy-on-write)
// instead of each decoding its own. Call before any other thread loads a picture.
void preload_pictures(const std::vector<std::string>& dirs, int threads);
// The same for a picture's bytes; `name` says which in the error.
SDL_Surface* picture_from_bytes(const std::vector<std::uint8_t>& file, const std::string& name);

// An RGBA surface over `pixels` (width * 4 bytes a row, from SDL_malloc or SDL_calloc) that
// owns them: SDL_FreeSurface frees them. Null, `pixels` still the caller's, when it cannot.
SDL_Surface* owning_surface(void* pixels, int width, int height);

// An 8-bit RGBA PNG of `width` x `height` decoded straight into `pixels` (rows width * 4 bytes
// apart, `room` bytes at least (width * 4 + 1) * height: the filtered rows are inflated there
// first), not kept as a picture of its own. Done: every pixel opaque. Untouched: not that kind
// of picture (or one preloaded), `pixels` as they were; spoilt: its data is damaged, `pixels`
// written in part; see-through: decoded, but a pixel is not opaque.
enum class Straight { untouched, spoilt, see_through, done };
Straight decode_png_into(const std::string& path, int width, int height, void* pixels, std::size_t room);

// The fast path alone, into RGBA (alpha 255 for an RGB picture): false, `out` untouched, for
// anything but a valid 8-bit RGB or RGBA, non-interlaced PNG.
bool decode_rgba_png(const std::vector<std::uint8_t>& file, int& width, int& height, std::vector<std::uint8_t>& out);

}  // namespace platform::render
