#include "product_tools/product_stage.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/path.hpp"
#include "platform/posix/posix_io.hpp"
#include "product_tools/product_sources.hpp"

namespace tools {
namespace fs = std::filesystem;

namespace {

// The stage's lock file. It gets this name only once locked: a sweep that finds it unlocked
// knows its run is gone.
constexpr const char* kLockName = ".new-product.lock";
constexpr std::size_t kStageSuffix = 6;  // mkdtemp's XXXXXX

std::string stage_prefix(const fs::path& target) { return "." + target.filename().string() + ".partial-"; }

void flush_folder(const fs::path& dir) {
    if (!platform::posix::sync_directory(dir.string())) throw InputError("cannot flush " + dir.string());
}

}  // namespace

fs::path target_folder(const std::string& out) {
    fs::path target = fs::absolute(fs::path(out)).lexically_normal();
    if (target.filename().empty()) target = target.parent_path();
    std::error_code ec;
    const auto st = fs::symlink_status(target, ec);
    if (fs::is_symlink(st)) throw InputError(out + ": is a link; give a new folder or an empty one");
    if (fs::exists(st) && !fs::is_directory(st)) throw InputError(out + ": exists and is not a folder");
    if (fs::is_directory(st) && !fs::is_empty(target, ec)) throw InputError(out + ": exists and is not empty");
    return target;
}

Parents::Parents(const fs::path& target) {
    std::error_code ec;
    for (fs::path p = target.parent_path(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) m_made.push_back(p);
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw InputError(target.parent_path().string() + ": cannot be made (" + ec.message() + ")");
}

Parents::~Parents() {
    std::error_code ec;
    if (!m_kept)
        for (const auto& p : m_made) fs::remove(p, ec);  // nearest first; a folder in use stays
}

Stage::Stage(const fs::path& target) {
    std::string templ = (target.parent_path() / (stage_prefix(target) + "XXXXXX")).string();
    if (!::mkdtemp(templ.data()))
        throw InputError(target.parent_path().string() + ": cannot write beside " + target.filename().string() + " (" +
                         std::strerror(errno) + ")");
    m_path = templ;
    // Locked under a passing name, then given the lock's: no sweep sees it unlocked.
    const fs::path passing = m_path / ".new-product.locking";
    m_lock = ::open(passing.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0 || std::rename(passing.c_str(), (m_path / kLockName).c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::error_code ec;
        fs::remove_all(m_path, ec);
        if (m_lock >= 0) ::close(m_lock);
        throw InputError(m_path.string() + ": cannot be locked (" + why + ")");
    }
    // mkdtemp makes it private; the product folder gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(m_path.c_str(), 0777 & ~mask);
}

Stage::~Stage() {
    std::error_code ec;
    if (!m_kept) fs::remove_all(m_path, ec);
    if (m_lock >= 0) ::close(m_lock);
}

void Stage::put_in_place(const fs::path& target) {
    // Out of the product first; the lock stays held on the open file until the rename is done.
    if (std::remove((m_path / kLockName).c_str()) != 0) throw InputError("cannot finish " + m_path.string());
    flush_folder(m_path);
    // An empty folder in the way is replaced; rename refuses one that has filled since.
    if (std::rename(m_path.c_str(), target.c_str()) != 0)
        throw InputError(target.string() + ": cannot be put in place (" + std::strerror(errno) + ")");
    m_kept = true;
    flush_folder(target.parent_path());
}

std::size_t sweep_dead_stages(const fs::path& target) {
    const std::string prefix = stage_prefix(target);
    std::size_t swept = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(prefix) || name.size() != prefix.size() + kStageSuffix) continue;
        if (fs::is_symlink(e.symlink_status(ec)) || !e.is_directory(ec)) continue;
        // Only a stage of ours, by its lock file, and only when no run holds the lock.
        const int fd = ::open((e.path() / kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        const bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                          ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (dead) {
            fs::remove_all(e.path(), ec);
            swept += ec ? 0 : 1;
        }
        ::close(fd);
    }
    return swept;
}

void write_synced(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool ok = fd >= 0 && platform::posix::write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const std::string why = std::strerror(errno);
    if (fd >= 0 && ::close(fd) != 0 && ok) throw InputError("cannot write " + path.string() + " (" + std::strerror(errno) + ")");
    if (!ok) throw InputError("cannot write " + path.string() + " (" + why + ")");
}

void copy_synced(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_directory(from, ec)) {
        if (!fs::create_directory(to, ec)) throw InputError("cannot make " + to.string());
        for (const auto& e : fs::directory_iterator(from)) copy_synced(e.path(), to / e.path().filename());
        flush_folder(to);
        return;
    }
    fs::copy_file(from, to, ec);
    const int fd = ec ? -1 : ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) throw InputError("cannot write " + to.string() + " (" + (ec ? ec.message() : std::strerror(errno)) + ")");
}

void Assets::write(const fs::path& dir) const {
    for (const auto& [name, f] : m_files) {
        if (!f.source.empty()) copy_synced(f.source, dir / name);
        else write_synced(dir / name, f.bytes);
    }
    flush_folder(dir);
}

Assets::File& Assets::claim(const std::string& name) {
    // Names come from the packs and the folder: each must stay a bare name inside assets/.
    if (!engine::is_bare_file_name(name) || name.find("..") != std::string::npos)
        throw InputError("'" + name + "': not a bare file name");
    auto [it, fresh] = m_files.try_emplace(name);
    if (!fresh) throw InputError(name + ": two of the product's files would have this name");
    return it->second;
}

}  // namespace tools
