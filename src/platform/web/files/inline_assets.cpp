// A big file the page fetches when first needed (an add-on's package, a wallpaper) is fetched
// first, and the read runs when it has come (or could not come, and the read fails as for any
// missing file).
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

}  // namespace platform::web
