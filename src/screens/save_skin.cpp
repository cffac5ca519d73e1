#include "screens/save_skin.hpp"

#include "engine/log.hpp"
#include "engine/path.hpp"
#include "engine/runtime.hpp"
#include "gallery/picture_save.hpp"
#include "platform/assets.hpp"
#include "platform/system.hpp"
#include "profile/app_profile.hpp"
#include "screens/interstitial_turn.hpp"
#include "screens/main_controller/main_controller.hpp"

ENGINE_COMPONENT(SaveSkin);

using gallery::ExtraLines;

SaveSkin::SaveSkin() : ad(std::make_unique<MainController>()) {}
SaveSkin::~SaveSkin() = default;

void SaveSkin::describe(engine::TypeBuilder<SaveSkin>& t) {
    t.op("SaveSkinToGallery1", &SaveSkin::SaveSkinToGallery1)
        .op("SaveSkinToGallery2", &SaveSkin::SaveSkinToGallery2)
        .op("SaveSkinToGallery3", &SaveSkin::SaveSkinToGallery3)
        .op("SaveSkinToGallery4", &SaveSkin::SaveSkinToGallery4)
        .op("SaveSkinToGallery5", &SaveSkin::SaveSkinToGallery5)
        .op("SaveSkinToGallery6", &SaveSkin::SaveSkinToGallery6)
        .op("Toast", &SaveSkin::Toast)
        .op("Save", &SaveSkin::Save)
        .retired("toast", MainController::kToastRetired);
}

// A direct save: every second one (counted with the controller's LoadScene switches) asks for
// an interstitial; the save starts at once and its toast tells how it ended.
#define DIRECT_SAVE(N)                                                             \
    void SaveSkin::SaveSkinToGallery##N() {                                        \
        screens::alternate_interstitial([this] { ad->showInterstitial(); });      \
        start_sequence(save##N(gallery::toast_when_done()));                       \
    }
DIRECT_SAVE(1)
DIRECT_SAVE(2)
DIRECT_SAVE(3)
DIRECT_SAVE(4)
DIRECT_SAVE(5)
DIRECT_SAVE(6)
#undef DIRECT_SAVE

engine::Sequence SaveSkin::save1(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Skin1, ExtraLines::None, std::move(done));
}
engine::Sequence SaveSkin::save2(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Skin2, ExtraLines::Skin2, std::move(done));
}
engine::Sequence SaveSkin::save3(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Skin3, ExtraLines::None, std::move(done));
}
engine::Sequence SaveSkin::save4(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Skin4, ExtraLines::None, std::move(done));
}
engine::Sequence SaveSkin::save5(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Skin5, ExtraLines::None, std::move(done));
}
engine::Sequence SaveSkin::save6(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Skin6, ExtraLines::None, std::move(done));
}

void SaveSkin::Toast() { gallery::toast(true); }

void SaveSkin::Save() { start_sequence(BeginDownloadingContent()); }

engine::Sequence SaveSkin::BeginDownloadingContent() {
    // The package this operation copies; product content, not a profile name.
    static const std::string kPackage = "starter_pack.mcpack";
    auto& rt = engine::runtime();
    // Streamed into a temporary file beside the copy and renamed over it when complete, so a
    // failed write keeps the earlier copy.
    auto request = rt.assets().copy_to_file(engine::path_join(rt.system().assets_location(), kPackage),
                                            engine::path_join(rt.system().persistent_data_dir(), kPackage));
    co_await engine::completion(*request);
    if (request->failed()) {
        if (!request->write_failed()) {
            engine::log_info(request->error());
            co_return;
        }
        throw std::runtime_error(request->error());
    }
}

void SaveSkin::reset_statics() {
    isSkin1 = isSkin2 = isSkin3 = isSkin4 = isSkin5 = isSkin6 = false;
}
