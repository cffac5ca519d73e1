#pragma once
// Packaged assets read from a folder, and an asset copied whole into a file. Each backend says
// where the work runs (the desktop on a worker thread, the browser at once); every result reaches
// the app through the main-thread queue.
#include <functional>
#include <memory>
#include <string>

#include "base/main_thread.hpp"
#include "platform/assets.hpp"

namespace platform::posix {

// Why a copy failed: the text names the file, `writing` tells a failed write of the target from
// a failed read of the source. An empty text: no failure.
struct CopyFailure {
    std::string text;
    bool writing = false;
    bool abandoned = false;
};
// Streams `source` into a temporary file beside `target` in fixed-size chunks and renames it
// over `target`, without a flush (a delivery is copied afresh on every install). On any failure
// the temporary file is removed and `target` is left as it was. Temporaries an earlier killed
// copy of the same target left behind are removed first. `wanted`, when given, is asked once the
// copy is complete: a copy no one wants any more (its request released meanwhile) is dropped and
// the earlier `target` kept, with an empty failure text and `abandoned` set.
CopyFailure atomic_copy_file(const std::string& source, const std::string& target,
                             const std::function<bool()>& wanted = {});

class FolderAssets : public Assets {
public:
    std::shared_ptr<AssetRequest> get(const std::string& location) override;
    std::shared_ptr<AssetRequest> copy_to_file(const std::string& location,
                                               const std::string& target) override;

protected:
    explicit FolderAssets(MainThread& main_thread) : m_main_thread(main_thread) {}
    // Runs a read or a copy where this backend does its file work, telling the main thread that
    // work is in flight (begin_io) and when it is over (end_io); the job posts its own result.
    // Runs `job`, which reads `source`, where this device runs such jobs.
    virtual void run_job(const std::string& source, std::function<void()> job) = 0;

    MainThread& m_main_thread;
};

}  // namespace platform::posix
