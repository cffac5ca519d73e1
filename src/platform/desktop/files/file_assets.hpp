#pragma once
// The desktop reads packaged assets on a worker thread of its own.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/posix/folder_assets.hpp"

namespace platform::desktop {

class FileAssets : public posix::FolderAssets {
public:
    explicit FileAssets(MainThread& main_thread);
    ~FileAssets() override;

private:
    void run_job(const std::string& source, std::function<void()> job) override;
    void worker();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace platform::desktop
