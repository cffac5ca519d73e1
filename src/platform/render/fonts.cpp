/*
 * Finds the four font files once, then opens them by face and pixel size as they are asked for.
 * The constructor settles the paths or throws, so later lookups by face can rely on them. get and
 * line_skip each keep a cache under the same key; close_open empties only the one with open fonts.
 */
#include "platform/render/fonts.hpp"

#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform::render {
namespace fs = std::filesystem;

namespace {

// The order is the order of preference: the first folder that has a file wins. An empty variable
// counts as unset.
std::vector<std::string> font_dirs() {
    // A folder given by the environment is the only place looked in.
    if (const char* d = std::getenv("PACKDECK_FONT_DIR"); d && *d) return {d};
    std::vector<std::string> dirs;
    dirs.emplace_back("/usr/share/fonts/truetype/noto");
    dirs.emplace_back("/usr/local/share/fonts/truetype/noto");
    if (const char* home = std::getenv("HOME"); home && *home)
        dirs.push_back(std::string(home) + "/.local/share/fonts");
    return dirs;
}

void ensure_ttf() {
    // SDL_ttf counts its starts, so a library already running is not started again.
    if (!TTF_WasInit() && TTF_Init() != 0) throw FontError(std::string("cannot start the font library: ") + TTF_GetError());
}

}  // namespace

bool Fonts::start_library() { return TTF_WasInit() || TTF_Init() == 0; }

Fonts::Fonts() {
    ensure_ttf();
    const std::pair<Face, const char*> wanted[] = {{Face::Sans, "NotoSans-Regular.ttf"},
                                                   {Face::SansBold, "NotoSans-Bold.ttf"},
                                                   {Face::Arabic, "NotoSansArabic-Regular.ttf"},
                                                   {Face::ArabicBold, "NotoSansArabic-Bold.ttf"}};
    const auto dirs = font_dirs();
    for (const auto& [face, name] : wanted) {
        for (const auto& d : dirs) {
            // With an error code, a folder that cannot be read counts as one without the file
            // instead of throwing.
            std::error_code ec;
            if (fs::is_regular_file(fs::path(d) / name, ec)) {
                m_files[face] = (fs::path(d) / name).string();
                break;
            }
        }
        if (!m_files.count(face)) {
            std::string looked;
            for (const auto& d : dirs) looked += (looked.empty() ? "" : ", ") + d;
            throw FontError(std::string("font ") + name + " not found (looked in " + looked +
                            "); install the Debian package fonts-noto-core");
        }
    }
}

Fonts::~Fonts() { close_open(); }

void Fonts::close_open() {
    // Once the library has been shut down its fonts can no longer be closed, so the pointers are
    // just dropped.
    if (TTF_WasInit())
        for (auto& [key, font] : m_open) TTF_CloseFont(font);
    m_open.clear();
}

TTF_Font* Fonts::get(Face face, int pixel_size) {
    // Clamped before the key is made, so sizes 0 and -3 share the entry of size 1.
    if (pixel_size < 1) pixel_size = 1;
    const auto key = std::make_pair(face, pixel_size);
    if (auto it = m_open.find(key); it != m_open.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(m_files.at(face).c_str(), pixel_size);
    // Checked before it is stored: a failed open leaves no null in the cache, and the next call
    // tries again.
    if (!f) throw FontError("cannot open " + m_files.at(face) + ": " + TTF_GetError());
    m_open[key] = f;
    return f;
}

int Fonts::line_skip(Face face, int pixel_size) {
    if (pixel_size < 1) pixel_size = 1;
    const auto key = std::make_pair(face, pixel_size);
    if (auto it = m_line_skips.find(key); it != m_line_skips.end()) return it->second;
    // The first question for a size opens the font through get, and it stays open until
    // close_open.
    const int skip = TTF_FontLineSkip(get(face, pixel_size));
    m_line_skips.emplace(key, skip);
    return skip;
}

}  // namespace platform::render
