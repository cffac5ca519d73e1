#include "platform/web/files/inline_assets.hpp"

namespace platform::web {

void InlineAssets::run_job(std::function<void()> job) {
    m_main_thread.begin_io();
    job();
    m_main_thread.end_io();
}

}  // namespace platform::web
