#include "platform/web/files/web_gallery.hpp"

#include "engine/log.hpp"
#include "platform/web/browser.hpp"

namespace platform::web {

bool WebGallery::save_image(const std::vector<std::uint8_t>& bytes, const std::string& album,
                            const std::string& file_name) {
    const bool shared =
        packdeck_js_share_file(bytes.data(), bytes.size(), file_name.c_str(), media_type(file_name.c_str())) != 0;
    // The share sheet answers later (packdeck_share_ended): only then is the picture shared.
    engine::log_info((shared ? "Handed to the share sheet: " : "Downloaded ") + album + "/" + file_name);
    m_saved_to = shared ? SavedTo::ShareSheetAsked : SavedTo::Downloads;
    return true;
}

}  // namespace platform::web
