#include "install/down.hpp"

#include <filesystem>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "install/delivery.hpp"
#include "profile/app_profile.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"
#include "screens/select_mod.hpp"

ENGINE_COMPONENT(down);

void down::describe(engine::TypeBuilder<down>& t) {
    t.optional("status", &down::status).op("OpenFile1", &down::OpenFile1);
}

void down::OpenFile1() {
    if (SelectMod::MOD == 1) start_sequence(BeginDownloadingContent1());
    else if (SelectMod::MOD == 2) start_sequence(BeginDownloadingContent2());
}

void down::LoadContent(const std::string& path) {
    m_handed = path;
    platform::set_hand_off_listener(this);
    AndroidContentOpenerWrapper::OpenContent(path);
}

engine::Sequence down::BeginDownloadingContent1() {
    return install::deliver(
        AppProfile::FileName1, [this](const std::string& p) { LoadContent(p); },
        [this] { show_status("install.handoff_failed"); });
}

engine::Sequence down::BeginDownloadingContent2() {
    return install::deliver(
        AppProfile::FileName2, [this](const std::string& p) { LoadContent(p); },
        [this] { show_status("install.handoff_failed"); });
}

void down::on_hand_off(const std::string& path, platform::HandOff outcome) {
    if (path != m_handed) return;
    switch (outcome) {
        case platform::HandOff::Opening: show_status("install.handoff_opening"); break;
        case platform::HandOff::NoApplication: show_status("install.handoff_no_app"); break;
        case platform::HandOff::Failed: show_status("install.handoff_failed"); break;
    }
}

void down::show_status(const char* key) {
    if (!status) return;
    status->set_text(profile::text(key, profile::current_language()));
    status.object().set_active(true);
}

void down::on_disable() {
    if (status) status.object().set_active(false);
}

void down::on_destroy() {
    if (platform::hand_off_listener() == this) platform::set_hand_off_listener(nullptr);
}

void AndroidContentOpenerWrapper::OpenContent(const std::string& filePath) {
    std::error_code ec;
    if (filePath.empty() || !std::filesystem::exists(filePath, ec)) {
        engine::log_error("File does not exist at path or permission denied: " + filePath);
        return;
    }
    auto& java = engine::runtime().java();
    const platform::JavaHandle& cls = AJC();
    std::vector<platform::JavaValue> args{Context(), filePath};
    java.call_static(cls, "OpenContent", args);
}

const platform::JavaHandle& AndroidContentOpenerWrapper::AJC() {
    if (!m_ajc) m_ajc = engine::runtime().java().find_class(platform::kContentOpenerClass);
    return m_ajc;
}

const platform::JavaHandle& AndroidContentOpenerWrapper::Context() {
    if (!m_context) {
        auto& java = engine::runtime().java();
        // The player class handle is temporary: it goes at the end of this block, also when
        // the read throws.
        platform::JavaHandle player = java.find_class(platform::kPlayerClass);
        auto activity = java.get_static_field(player, "currentActivity");
        if (auto* h = std::get_if<platform::JavaHandle>(&activity)) m_context = *h;
        if (!m_context) throw platform::JavaError("NullPointerException: no current activity");
    }
    return m_context;
}

void AndroidContentOpenerWrapper::reset_statics() {
    m_ajc.reset();
    m_context.reset();
}
