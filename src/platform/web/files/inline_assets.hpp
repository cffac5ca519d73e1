#pragma once
// The browser has no thread for packaged-asset reads: a read runs at once, from the packed files
// in memory, and its result still reaches the app through the main-thread queue.
#include "platform/posix/folder_assets.hpp"

namespace platform::web {

class InlineAssets : public posix::FolderAssets {
public:
    explicit InlineAssets(MainThread& main_thread) : FolderAssets(main_thread) {}
    // A file the page left out of its first download is fetched (afresh after a failure).
    std::shared_ptr<AssetRequest> fetch(const std::string& location) override;

private:
    void run_job(const std::string& source, std::function<void()> job) override;
};

}  // namespace platform::web
