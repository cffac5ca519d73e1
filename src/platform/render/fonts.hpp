#pragma once
// The UI typefaces, found at run time in the system's font folders and opened per pixel size.
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace platform::render {

enum class Face { Sans, SansBold, Arabic, ArabicBold };

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Fonts {
public:
    // Finds the font files; throws FontError naming what is missing and where it looked.
    Fonts();
    // Starts the font library (loading it and the shaping libraries under it), which the first
    // Fonts would do: from another thread, while the caller waits on something else. False when
    // it cannot start (a Fonts then says why).
    static bool start_library();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Opened at the first call for the face and size; stays open until `close_open`.
    TTF_Font* get(Face face, int pixel_size);
    // Closes every face opened (about 200 kB each, for its tables and shaping plans): a later
    // `get` opens it again. No pointer `get` gave may be used after.
    void close_open();
    bool opened() const { return !m_open.empty(); }
    // The face's line height at the size, kept past `close_open`: asking it again opens nothing.
    int line_skip(Face face, int pixel_size);
    const std::string& file(Face face) const { return m_files.at(face); }

private:
    std::map<Face, std::string> m_files;
    std::map<std::pair<Face, int>, TTF_Font*> m_open;
    std::map<std::pair<Face, int>, int> m_line_skips;
};

}  // namespace platform::render
