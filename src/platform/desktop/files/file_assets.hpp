#pragma once
// Packaged assets read from a folder on a worker thread, completed on the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/assets.hpp"
#include "base/main_thread.hpp"

namespace platform::desktop {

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

class FileAssets : public Assets {
public:
    explicit FileAssets(MainThread& main_thread);
    ~FileAssets() override;
    std::shared_ptr<AssetRequest> get(const std::string& location) override;
    std::shared_ptr<AssetRequest> copy_to_file(const std::string& location,
                                               const std::string& target) override;

private:
    void run_job(std::function<void()> job);
    void worker();

    MainThread& m_main_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace platform::desktop
