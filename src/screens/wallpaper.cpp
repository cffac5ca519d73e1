#include "screens/wallpaper.hpp"

#include "gallery/picture_save.hpp"
#include "profile/app_profile.hpp"
#include "screens/interstitial_turn.hpp"
#include "screens/main_controller/main_controller.hpp"

ENGINE_COMPONENT(wallpaper);

wallpaper::wallpaper() : ad(std::make_unique<MainController>()) {}
wallpaper::~wallpaper() = default;

void wallpaper::describe(engine::TypeBuilder<wallpaper>& t) {
    t.op("SaveWallpaperToGallery1", &wallpaper::SaveWallpaperToGallery1)
        .op("SaveWallpaperToGallery2", &wallpaper::SaveWallpaperToGallery2)
        .op("Toast", &wallpaper::Toast)
        .retired("toast", MainController::kToastRetired);
}

void wallpaper::SaveWallpaperToGallery1() {
    screens::alternate_interstitial([this] { ad->showInterstitial(); });
    start_sequence(savewall1(gallery::toast_when_done()));
}

void wallpaper::SaveWallpaperToGallery2() {
    screens::alternate_interstitial([this] { ad->showInterstitial(); });
    start_sequence(savewall2(gallery::toast_when_done()));
}

engine::Sequence wallpaper::savewall1(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Wallpaper1, gallery::ExtraLines::None, std::move(done));
}
engine::Sequence wallpaper::savewall2(gallery::SaveDone done) {
    return gallery::save_picture(AppProfile::Wallpaper2, gallery::ExtraLines::None, std::move(done));
}

void wallpaper::Toast() { gallery::toast(true); }

void wallpaper::reset_statics() { wall1 = wall2 = false; }
