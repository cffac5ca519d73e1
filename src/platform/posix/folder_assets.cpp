#include "platform/posix/folder_assets.hpp"

#include "platform/posix/posix_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>


namespace platform::posix {
namespace {

constexpr std::size_t kChunk = 1 << 20;

// Renames the complete temporary over `target`. Not flushed: a delivery is copied afresh on
// every install, so a copy a power cut takes costs only the next install's copy.
std::string replace_target(TempFile& tmp, const std::string& target) {
    if (!set_mode(tmp.fd(), 0644) || io().rename(tmp.path().c_str(), target.c_str()) != 0)
        return errno_text("Cannot write " + target);
    tmp.renamed();
    return "";
}

TempFile temp_beside(const std::string& target) {
    const std::filesystem::path p(target);
    return TempFile(p.parent_path().string(), p.filename().string());
}

}  // namespace

CopyFailure atomic_copy_file(const std::string& source, const std::string& target,
                             const std::function<bool()>& wanted) {
    const auto reading = [](std::string text) { return CopyFailure{std::move(text), false}; };
    const auto writing = [](std::string text) { return CopyFailure{std::move(text), true}; };
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return reading(errno_text("Cannot read " + source));
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return reading("Cannot read " + source + ": not a file");
    }
    // What an earlier killed delivery of this file left behind goes first.
    remove_stale_temporaries(std::filesystem::path(target).parent_path().string(),
                             std::filesystem::path(target).filename().string());
    TempFile tmp = temp_beside(target);
    if (!tmp.ok()) {
        ::close(in);
        return writing(errno_text("Cannot write " + target));
    }
    CopyFailure failure;
    // The kernel copies without passing the bytes through us; fall back to a chunked copy.
    bool kernel_copy = true;
    for (;;) {
        ssize_t n = -1;
        if (kernel_copy) {
            n = io().copy_range(in, tmp.fd(), kChunk * 8);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel_copy = false;
                continue;
            }
        } else {
            static thread_local std::vector<char> buf(kChunk);
            n = ::read(in, buf.data(), buf.size());
            if (n > 0 && !write_all(tmp.fd(), buf.data(), static_cast<std::size_t>(n))) {
                failure = writing(errno_text("Cannot write " + target));
                break;
            }
        }
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = kernel_copy ? writing(errno_text("Cannot write " + target))
                                  : reading(errno_text("Cannot read " + source));
            break;
        }
    }
    ::close(in);
    if (!failure.text.empty()) return failure;
    if (wanted && !wanted()) return CopyFailure{"", false, true};  // the temporary goes with `tmp`
    return writing(replace_target(tmp, target));
}

std::shared_ptr<AssetRequest> FolderAssets::get(const std::string& location) {
    auto request = std::make_shared<AssetRequest>();
    std::weak_ptr<AssetRequest> weak = request;
    run_job(location, [this, weak, location] {
        std::vector<std::uint8_t> body;
        std::string error;
        const int fd = ::open(location.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0) {
            error = errno_text("Cannot read packaged asset " + location);
        } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "Cannot read packaged asset " + location + ": not a file";
        } else {
            body.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            while (got < body.size()) {
                const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    if (n < 0) error = errno_text("Cannot read packaged asset " + location);
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
            body.resize(got);
        }
        if (fd >= 0) ::close(fd);
        m_main_thread.post([weak, body = std::move(body), error]() mutable {
            auto r = weak.lock();
            if (!r) return;  // released before it finished
            if (error.empty()) r->complete(std::move(body));
            else r->fail(false, error);
        });
    });
    return request;
}

std::shared_ptr<AssetRequest> FolderAssets::copy_to_file(const std::string& location, const std::string& target) {
    auto request = std::make_shared<AssetRequest>();
    std::weak_ptr<AssetRequest> weak = request;
    run_job(location, [this, weak, location, target] {
        // A request released before it ran writes nothing.
        if (weak.expired()) return;
        // The owner may leave while the copy runs (the panel left, the scene changed): it is
        // asked again before the rename, so an abandoned delivery keeps the earlier copy.
        CopyFailure failure = atomic_copy_file(location, target, [&weak] { return !weak.expired(); });
        if (failure.abandoned) return;
        m_main_thread.post([weak, failure] {
            auto r = weak.lock();
            if (!r) return;
            if (failure.text.empty()) r->complete({});
            else if (failure.writing) r->fail_write(failure.text);
            else r->fail(false, failure.text);
        });
    });
    return request;
}

}  // namespace platform::posix
