// The controller's install fill, started by a finished rewarded video while an install waits.
// The add-on's package is fetched meanwhile, where it must be, and the bar keeps behind its bytes.
#include "install/load_file.hpp"
#include "install/package_fetch.hpp"
#include "profile/app_profile.hpp"
#include "screens/main_controller/main_controller.hpp"
#include "screens/select_mod.hpp"

engine::Sequence MainController::load() {
    m_filling = true;
    if (SelectMod::MOD == 1 || SelectMod::MOD == 2)
        install::PackageFetch::start(SelectMod::MOD == 1 ? AppProfile::FileName1 : AppProfile::FileName2);
    co_await install::fill(loadingImage, std::nullopt, install::PackageFetch::allowed);
    btnText->set_text("INSTALL");  // in every language
    LoadA = false;
    m_filling = false;
}
