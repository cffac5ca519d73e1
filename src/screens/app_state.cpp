#include "screens/app_state.hpp"

#include "install/content_opener.hpp"
#include "install/load_file.hpp"
#include "install/package_fetch.hpp"
#include "install/skin_pack.hpp"
#include "screens/down.hpp"
#include "screens/main_controller/main_controller.hpp"
#include "screens/progress.hpp"
#include "screens/save_skin.hpp"
#include "screens/select_mod.hpp"
#include "screens/splash.hpp"
#include "screens/wallpaper.hpp"

namespace app {

void reset_app_state() {
    // Each component class with static state resets it here, to its process-start value.
    SelectMod::reset_statics();
    SaveSkin::reset_statics();
    wallpaper::reset_statics();
    LoadFile::reset_statics();
    LoadFileMC_1::reset_statics();
    LoadFileMC_2::reset_statics();
    LoadFileMC_3::reset_statics();
    AndroidContentOpenerWrapper::reset_statics();
    UseInGame::reset_statics();
    MainController::reset_statics();
    Splash::reset_statics();
    Splash1::reset_statics();
    sp::reset_statics();
    VideoReadiness::reset_statics();
    install::PackageFetch::reset_statics();
}

}  // namespace app
