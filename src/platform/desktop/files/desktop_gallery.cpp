#include "platform/desktop/files/desktop_gallery.hpp"
#include "platform/posix/posix_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/log.hpp"
#include "engine/path.hpp"

namespace fs = std::filesystem;

namespace platform::desktop {
using posix::create_locked;
using posix::errno_text;
using posix::FolderLock;
using posix::io;
using posix::remove_stale_temporaries;
using posix::set_mode;
using posix::sync_directory;
using posix::TempFile;
using posix::claim_mark_name;
using posix::claimed_by_mark;
using posix::write_all;
namespace {

// "name.png" -> "name (k).png"; k = 0 is the name itself.
std::string numbered(const std::string& file_name, int k) {
    if (k == 0) return file_name;
    const auto dot = file_name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? file_name : file_name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? "" : file_name.substr(dot);
    return stem + " (" + std::to_string(k) + ")" + ext;
}

// The mark of a claim in the making, beside the name claimed (see kClaimSuffix), made (locked) before
// the claim and removed after it is settled, so a claim a killed save left can be told from a
// user's own empty file.
std::string claim_mark(const fs::path& target) {
    return (target.parent_path() / claim_mark_name(target.filename().string())).string();
}

bool exists_as_name(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

// Puts the complete file `tmp` under `target` unless a file of that name exists (EEXIST:
// the caller tries the next name). Where the filesystem cannot rename without replacing (some
// FUSE mounts) the name is claimed with O_EXCL and the file renamed over our own claim; a
// crash in between leaves that claim empty, never a part of a picture, and its mark beside it,
// by which the next save removes it.
int publish(const std::string& tmp, const fs::path& target) {
    if (io().rename_noreplace(tmp.c_str(), target.c_str()) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    const std::string mark = claim_mark(target);
    const int marked = create_locked(target.parent_path().string(), mark, 0600);
    if (marked < 0) return errno;  // EEXIST: another save is claiming this name
    int error = 0;
    const int claim = io().open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (claim < 0) {
        error = errno;
    } else {
        ::close(claim);
        if (io().rename(tmp.c_str(), target.c_str()) != 0) {
            error = errno;
            ::unlink(target.c_str());
        }
    }
    ::unlink(mark.c_str());
    ::close(marked);
    return error;
}

// Removes what a save killed while it claimed a name left: the mark, and the claim itself while
// it is still empty and no older than its mark (a user's empty file of that name was there
// before, and stays). False when a writer held the folder and nothing was looked at.
bool remove_dead_claims(const fs::path& dir) {
    FolderLock folder(dir.string(), FolderLock::TryExclusive);
    if (!folder.held()) return false;
    std::vector<fs::path> marks;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.') continue;  // the album's pictures, cheaply passed over
            if (!claimed_by_mark(e->d_name).empty()) marks.push_back(dir / e->d_name);
        }
        ::closedir(d);
    }
    for (const auto& mark : marks) {
        const int fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat mark_st {}, claim_st {};
        // A save that still lives holds the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mark_st) == 0 && S_ISREG(mark_st.st_mode)) {
            const fs::path claim = dir / claimed_by_mark(mark.filename().string());
            // FAT keeps times to 2 s.
            if (::lstat(claim.c_str(), &claim_st) == 0 && S_ISREG(claim_st.st_mode) && claim_st.st_size == 0 &&
                claim_st.st_mtime + 2 >= mark_st.st_mtime)
                ::unlink(claim.c_str());
            ::unlink(mark.c_str());
        }
        ::close(fd);
    }
    return true;
}

// The first number k whose name is free, found in O(log k) looks: doubling to a free name,
// then halving between the last taken and the first free. A gap a user made (a picture
// deleted) may be passed over; the publish loop still never replaces a picture.
int first_free_number(const fs::path& dir, const std::string& file_name, int max_number) {
    const auto taken = [&](int k) { return exists_as_name(dir / numbered(file_name, k)); };
    if (!taken(0)) return 0;
    int lo = 0, hi = 1;  // lo taken; hi free, or past max_number
    while (hi <= max_number && taken(hi)) {
        lo = hi;
        hi = hi > max_number / 2 ? max_number + 1 : hi * 2;
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (taken(mid) ? lo : hi) = mid;
    }
    return hi;
}

// Writes a complete, flushed temporary file in `dir`, publishes it under the first free name
// (never replacing a picture, also not one made meanwhile by someone else), then flushes the
// folder, so a picture reported saved survives a power cut.
std::string save_new(const fs::path& dir, const std::string& file_name, const std::vector<std::uint8_t>& bytes,
                     std::string& saved) {
    constexpr int kMaxNumber = 10000;
    TempFile tmp(dir.string(), file_name);
    if (!tmp.ok()) return errno_text("Cannot write into " + dir.string());
    if (!write_all(tmp.fd(), bytes.data(), bytes.size()) || io().fsync(tmp.fd()) != 0 || !set_mode(tmp.fd(), 0644))
        return errno_text("Cannot write " + tmp.path());
    for (int k = first_free_number(dir, file_name, kMaxNumber); k <= kMaxNumber; ++k) {
        const fs::path target = dir / numbered(file_name, k);
        const int error = publish(tmp.path(), target);
        if (error == EEXIST) continue;
        errno = error;
        if (error != 0) return errno_text("Cannot write " + target.string());
        tmp.renamed();
        if (!sync_directory(dir.string())) return errno_text("Cannot flush " + dir.string());
        saved = target.string();
        return "";
    }
    return "Cannot write into " + dir.string() + ": no free name for " + file_name;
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
    // A new album must itself survive a power cut: its entry in the root is flushed too.
    if (fs::create_directories(dir, ec) && !ec && !sync_directory(m_root)) {
        engine::log_error(errno_text("Gallery: cannot flush " + m_root));
        return false;
    }
    if (ec) {
        engine::log_error("Gallery: cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    // What a save killed in an earlier run left goes at the album's first save of this run: a
    // sweep reads the whole album, which once per save would cost in proportion to its size.
    // A sweep another writer kept from the folder is tried again at the next save.
    if (!m_swept.contains(dir.string()) && remove_stale_temporaries(dir.string()) >= 0 && remove_dead_claims(dir))
        m_swept.insert(dir.string());
    const std::string error = save_new(dir, file_name, bytes, m_last);
    if (!error.empty()) engine::log_error("Gallery: " + error);
    return error.empty();
}

}  // namespace platform::desktop
