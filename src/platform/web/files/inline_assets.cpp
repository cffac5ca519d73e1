// A big file the page fetches when first needed (an add-on's package, a wallpaper) is fetched
// first, and the read runs when it has come (or could not come, and the read fails as for any
// missing file). A fetch of its own (the install fill's) tells its bytes and its failure.
#include "platform/web/files/inline_assets.hpp"

#include <filesystem>

#include "platform/web/files/fetched_files.hpp"

namespace platform::web {

void InlineAssets::run_job(const std::string& source, std::function<void()> job) {
    m_main_thread.begin_io();
    auto run = [this, job = std::move(job)] {
        job();
        m_main_thread.end_io();
    };
    std::error_code ec;
    if (!std::filesystem::exists(source, ec) && fetch_file(source, run)) return;
    run();
}

std::shared_ptr<AssetRequest> InlineAssets::fetch(const std::string& location) {
    auto request = std::make_shared<AssetRequest>();
    std::weak_ptr<AssetRequest> weak = request;
    auto ended = [this, weak, location] {
        m_main_thread.post([weak, location] {
            auto r = weak.lock();
            if (!r || r->done()) return;
            std::error_code ec;
            if (std::filesystem::exists(location, ec)) r->complete({});
            else r->fail(true, location + " could not be downloaded");
        });
    };
    auto bytes = [weak](std::uint64_t done, std::uint64_t total) {
        if (auto r = weak.lock()) r->set_progress({done, total});
    };
    std::error_code ec;
    // One at hand, or one the page does not fetch (a read then says what is wrong), is done.
    if (std::filesystem::exists(location, ec) || !fetch_file(location, ended, bytes, true)) {
        m_main_thread.post([weak] {
            if (auto r = weak.lock(); r && !r->done()) r->complete({});
        });
    }
    return request;
}

}  // namespace platform::web
