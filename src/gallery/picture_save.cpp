#include "gallery/picture_save.hpp"

#include <functional>

#include "engine/log.hpp"
#include "engine/path.hpp"
#include "engine/runtime.hpp"
#include "platform/assets.hpp"
#include "platform/gallery.hpp"
#include "platform/system.hpp"
#include "profile/language.hpp"
#include "screens/main_controller/main_controller.hpp"

namespace gallery {

engine::Sequence save_picture(std::string file_name, ExtraLines extra) {
    auto& rt = engine::runtime();
    auto request = rt.assets().get(engine::path_join(rt.system().assets_location(), file_name));
    co_await engine::completion(*request);
    if (request->failed()) {
        engine::log_info(request->error());
        if (extra == ExtraLines::Skin2) engine::log_info("SKIN NOT DOWNLOAD");
        co_return;
    }
    rt.gallery().save_image(request->body(), kAlbum, file_name);
    if (extra == ExtraLines::Skin2) engine::log_info("SKIN DOWNLOAD");
}

engine::Sequence toast_sequence(engine::Ref<engine::Text> toast) {
    toast->set_text(profile::saved_to_gallery(profile::current_language()));
    toast.object().set_active(true);
    co_await engine::seconds(2);
    toast.object().set_active(false);
}

void alternate_interstitial(const std::function<void()>& show) {
    if (MainController::ads) {
        show();
        MainController::ads = false;
    } else {
        MainController::ads = true;
    }
}

}  // namespace gallery
