#include "gallery/picture_save.hpp"

#include <functional>

#include "engine/log.hpp"
#include "engine/path.hpp"
#include "engine/runtime.hpp"
#include "platform/assets.hpp"
#include "platform/gallery.hpp"
#include "platform/png_check.hpp"
#include "platform/system.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"

namespace gallery {

engine::Sequence save_picture(std::string file_name, ExtraLines extra, SaveDone done) {
    auto& rt = engine::runtime();
    auto request = rt.assets().get(engine::path_join(rt.system().assets_location(), file_name));
    co_await engine::completion(*request);
    if (request->failed()) {
        engine::log_info(request->error());
        if (extra == ExtraLines::Skin2) engine::log_info("SKIN NOT DOWNLOAD");
        if (done) done(false);
        co_return;
    }
    // A picture cut short or damaged in the package is not one: it fails as a missing one does.
    const auto& body = request->body();
    if (!platform::png_is_whole(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))) {
        engine::log_info("Gallery: " + file_name + " is not a whole PNG picture");
        if (extra == ExtraLines::Skin2) engine::log_info("SKIN NOT DOWNLOAD");
        if (done) done(false);
        co_return;
    }
    const bool saved = rt.gallery().save_image(body, kAlbum, file_name);
    if (extra == ExtraLines::Skin2) engine::log_info("SKIN DOWNLOAD");
    if (done) done(saved);
}

std::string outcome_words(bool saved) {
    const Language language = profile::current_language();
    if (!saved) return profile::text("toast.save_failed", language);
    // The toast says where the picture went: in a browser, the share sheet or the downloads.
    switch (engine::runtime().gallery().saved_to()) {
        case platform::SavedTo::ShareSheet: return profile::text("toast.shared", language);
        case platform::SavedTo::ShareSheetAsked: return "";  // said when the sheet closes
        case platform::SavedTo::Downloads: return profile::text("toast.saved_to_downloads", language);
        case platform::SavedTo::Gallery: break;
    }
    return profile::saved_to_gallery(language);
}

void toast(bool saved) {
    const std::string words = outcome_words(saved);
    if (words.empty()) return;
    if (auto* rt = engine::Runtime::current_or_null()) rt->system().show_notice(words, 2);
}

SaveDone toast_when_done() {
    return [](bool saved) { toast(saved); };
}

}  // namespace gallery
