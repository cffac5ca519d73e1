// The browser's own parts of the host: the Java bridge is the C++ stand-in, the content opener
// hands the file to the browser as a download, and a share goes to the share sheet or the
// clipboard.
#include "host/host.hpp"
#include "platform/hand_off.hpp"
#include "platform/web/browser.hpp"
#include "platform/web/files/inline_assets.hpp"
#include "platform/web/files/web_gallery.hpp"
#include "platform/web/system/web_system.hpp"

#include <filesystem>

namespace automation {

// Assets are read at once from the packed files; a saved picture leaves the page (share sheet or
// download), so there is no gallery folder to read back.
void Host::start_backends(platform::posix::SystemSettings settings) {
    m_system = std::make_unique<platform::web::WebSystem>(std::move(settings));
    m_assets = std::make_unique<platform::web::InlineAssets>(m_queue);
    m_gallery = std::make_unique<platform::web::WebGallery>();
}

platform::Java& Host::start_java() {
    m_java.on_open_content = [this](const std::string& path) { content_opened(path); };
    m_java.on_share = [this](const std::string& text, const std::string& title) { text_shared(text, title); };
    return m_java;
}

// On a phone the downloaded package then opens with the game; the page can only hand it over,
// and the card says so.
void Host::content_opened(const std::string& path) {
    m_opened.push_back(path);
    const std::string name = std::filesystem::path(path).filename().string();
    engine::log_info("Content opener: " + path + " handed to the browser as " + name);
    packdeck_js_download(path.c_str(), name.c_str(), platform::web::media_type(name.c_str()));
    platform::report_hand_off(path, m_opener_answer.value_or(platform::HandOff::Downloaded));
}

// The share sheet answers nothing the app shows; the clipboard answers later (packdeck_text_copied).
Host::TextHandOff Host::hand_text_to_device(const std::string& text, const std::string& title) {
    return packdeck_js_share_text(text.c_str(), title.c_str()) == 0 ? TextHandOff::ShareSheet : TextHandOff::Later;
}

}  // namespace automation
