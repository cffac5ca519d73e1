// The controller's install fill, started by a finished rewarded video while an install waits.
#include "install/load_file.hpp"
#include "screens/main_controller/main_controller.hpp"

engine::Sequence MainController::load() {
    m_filling = true;
    co_await install::fill(loadingImage, std::nullopt);
    btnText->set_text("INSTALL");  // in every language
    LoadA = false;
    m_filling = false;
}
