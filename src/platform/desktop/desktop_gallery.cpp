#include "platform/desktop/desktop_gallery.hpp"
#include "platform/desktop/posix_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/log.hpp"
#include "engine/path.hpp"

namespace fs = std::filesystem;

namespace platform::desktop {
namespace {

// "name.png" -> "name (k).png"; k = 0 is the name itself.
std::string numbered(const std::string& file_name, int k) {
    if (k == 0) return file_name;
    const auto dot = file_name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? file_name : file_name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? "" : file_name.substr(dot);
    return stem + " (" + std::to_string(k) + ")" + ext;
}

// Writes a complete temporary file in `dir`, then links it under the first free name, which
// fails rather than replace a picture that exists (also one made meanwhile by someone else).
std::string save_new(const fs::path& dir, const std::string& file_name, const std::vector<std::uint8_t>& bytes,
                     std::string& saved) {
    std::string tmp = (dir / ("." + file_name + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return errno_text("Cannot write into " + dir.string());
    std::string error;
    if (!write_all(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) error = errno_text("Cannot write " + tmp);
    if (::fchmod(fd, 0644) != 0 && error.empty()) error = errno_text("Cannot write " + tmp);
    if (::close(fd) != 0 && error.empty()) error = errno_text("Cannot write " + tmp);
    if (error.empty()) {
        for (int k = 0;; ++k) {
            const std::string target = (dir / numbered(file_name, k)).string();
            if (::link(tmp.c_str(), target.c_str()) == 0) {
                saved = target;
                break;
            }
            if (errno != EEXIST) {
                error = errno_text("Cannot write " + target);
                break;
            }
        }
    }
    ::unlink(tmp.c_str());
    return error;
}

}  // namespace

std::string gallery_root(const std::string& given) {
    if (!given.empty()) return fs::absolute(given).lexically_normal().string();
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return fs::absolute(x).lexically_normal().string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / "Pictures").lexically_normal().string();
}

bool DesktopGallery::save_image(const std::vector<std::uint8_t>& bytes, const std::string& album,
                                const std::string& file_name) {
    m_last.clear();
    // Names come from the product; a separator or ".." must not lead out of the gallery.
    if (!engine::is_bare_file_name(album) || !engine::is_bare_file_name(file_name)) {
        engine::log_error("Gallery: refused the name " + album + "/" + file_name);
        return false;
    }
    const fs::path dir = fs::path(m_root) / album;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        engine::log_error("Gallery: cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    const std::string error = save_new(dir, file_name, bytes, m_last);
    if (!error.empty()) engine::log_error("Gallery: " + error);
    return error.empty();
}

}  // namespace platform::desktop
