/*
 * Replaces files by way of locked temporaries and clears out those a killed writer left.
 * replace_file sweeps, fills a TempFile, renames it over the target and flushes the folder. Two
 * levels of flock keep a sweep off live work: the folder's lock covers the gap between making a
 * file and locking it, the file's own lock covers the time after. Failures are told through errno,
 * so the folder helpers put it back after closing a descriptor.
 */
#include "platform/posix/posix_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform::posix {
namespace {

constexpr std::size_t kRandom = 6;  // mkstemps' XXXXXX

bool is_random_part(std::string_view s) {
    if (s.size() != kRandom) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

std::string temporary_template(const std::string& dir, const std::string& name) {
    return dir + "/" + std::string(kOwnPrefix) + name + ".XXXXXX" + std::string(kTempSuffix);
}

bool is_our_temporary(std::string_view entry, std::string_view name) {
    // The fixed parts take 10 + 1 + 6 + 13 = 30 characters, so a longer entry has a NAME of at
    // least one and the positions below stay in range. The parts are cut from the right, as NAME
    // may hold dots itself: ".packdeck-a.txt.a1B2c3.packdeck-tmp" gives "a.txt".
    const std::size_t fixed = kOwnPrefix.size() + 1 + kRandom + kTempSuffix.size();
    if (entry.size() <= fixed || !entry.starts_with(kOwnPrefix) || !entry.ends_with(kTempSuffix)) return false;
    const std::string_view rest = entry.substr(0, entry.size() - kTempSuffix.size());
    if (rest[rest.size() - kRandom - 1] != '.' || !is_random_part(rest.substr(rest.size() - kRandom))) return false;
    const std::string_view middle = rest.substr(kOwnPrefix.size(), rest.size() - kRandom - 1 - kOwnPrefix.size());
    return name.empty() ? !middle.empty() : middle == name;
}

std::string claim_mark_name(std::string_view name) {
    return std::string(kOwnPrefix) + std::string(name) + std::string(kClaimSuffix);
}

std::string claimed_by_mark(std::string_view entry) {
    // A mark with nothing between prefix and suffix is refused here too, so "" can only mean that
    // no name is claimed.
    if (entry.size() <= kOwnPrefix.size() + kClaimSuffix.size() || !entry.starts_with(kOwnPrefix) ||
        !entry.ends_with(kClaimSuffix))
        return "";
    return std::string(entry.substr(kOwnPrefix.size(), entry.size() - kOwnPrefix.size() - kClaimSuffix.size()));
}

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = io().write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool set_mode(int fd, mode_t mode) {
    if (io().fchmod(fd, mode) == 0) return true;
    return errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP;
}

bool sync_directory(const std::string& dir) {
    const int fd = io().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = io().fsync(fd) == 0;
    // close may change errno, and the caller reports why fsync failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

FolderLock::FolderLock(const std::string& dir, Mode mode) {
    m_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    int r;
    // A shared lock waits until a sweep is over; the exclusive one fails at once while a writer
    // holds the folder.
    do r = ::flock(m_fd, mode == Shared ? LOCK_SH : LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int saved = errno;
        ::close(m_fd);
        m_fd = -1;
        errno = saved;
    }
}

FolderLock::~FolderLock() {
    if (m_fd < 0) return;
    // A writer's failed open is still in errno when its folder lock goes: create_locked and
    // TempFile hand that value on to their callers.
    const int saved = errno;
    ::close(m_fd);
    errno = saved;
}

int create_locked(const std::string& dir, const std::string& path, mode_t mode) {
    FolderLock folder(dir, FolderLock::Shared);
    // O_EXCL makes an existing `path` a failure instead of opening someone else's file. The caller
    // owns the descriptor, and the lock lasts until it is closed.
    const int fd = io().open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
}

TempFile::TempFile(const std::string& dir, const std::string& name) {
    std::string path = temporary_template(dir, name);
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    // Made and locked under the folder's lock: a sweep in between would take it for a dead
    // writer's, as it is not locked yet.
    FolderLock folder(dir, FolderLock::Shared);
    // mkstemps writes the chosen name over the X's, hence the writable copy; the suffix length
    // tells it where they end.
    m_fd = io().make_temp(buf.data(), static_cast<int>(kTempSuffix.size()));
    if (m_fd < 0) return;
    m_path = buf.data();
    // Held until the file is closed: a cleanup leaves a file it cannot lock alone.
    ::flock(m_fd, LOCK_EX);
}

TempFile::~TempFile() {
    if (m_fd < 0) return;
    // Unlinked while the lock is still held, so no sweep gets at the file first.
    if (!m_renamed) ::unlink(m_path.c_str());
    const int saved = errno;
    ::close(m_fd);
    errno = saved;
}

int remove_stale_temporaries(const std::string& dir, const std::string& name) {
    // A writer between creating its file and locking it holds the folder: leave it to next time.
    FolderLock folder(dir, FolderLock::TryExclusive);
    if (!folder.held()) return -1;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.') continue;  // the album's pictures, cheaply passed over
        const std::string entry = e->d_name;
        if (!is_our_temporary(entry, name)) continue;
        const std::string path = dir + "/" + entry;
        // A link of that name is not followed, and O_NONBLOCK keeps a FIFO from hanging the sweep.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A writer that still lives holds the lock; one that was killed released it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0) ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

std::string replace_file(const std::string& path, std::string_view bytes, mode_t mode) {
    const std::filesystem::path target(path);
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    const std::string name = target.filename().string();
    const std::string failed = "Cannot write " + path;
    // The sweep must have let go of the folder before TempFile asks for its shared lock: flock
    // conflicts even within one process. Its result is not needed, since leftovers do not stop the
    // write.
    remove_stale_temporaries(dir, name);
    TempFile tmp(dir, name);
    // The order matters: data and mode are flushed before the rename, so after a power cut the
    // name cannot lead to a half-written file. The first step that fails ends the chain, and its
    // errno is turned into text before the destructor of `tmp` runs.
    if (!tmp.ok() || !write_all(tmp.fd(), bytes.data(), bytes.size()) || !set_mode(tmp.fd(), mode) ||
        io().fsync(tmp.fd()) != 0 || io().rename(tmp.path().c_str(), path.c_str()) != 0)
        return errno_text(failed);
    tmp.renamed();
    // The rename itself lasts only once the folder is flushed. By now the new content is in place,
    // even when this reports an error.
    if (!sync_directory(dir)) return errno_text("Cannot flush " + dir);
    return "";
}

}  // namespace platform::posix
