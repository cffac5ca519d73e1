#include "install/down.hpp"

#include <filesystem>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "install/delivery.hpp"
#include "profile/app_profile.hpp"
#include "screens/select_mod.hpp"

ENGINE_COMPONENT(down);

void down::describe(engine::TypeBuilder<down>& t) { t.op("OpenFile1", &down::OpenFile1); }

void down::OpenFile1() {
    if (SelectMod::MOD == 1) start_sequence(BeginDownloadingContent1());
    else if (SelectMod::MOD == 2) start_sequence(BeginDownloadingContent2());
}

void down::LoadContent(const std::string& path) { AndroidContentOpenerWrapper::OpenContent(path); }

engine::Sequence down::BeginDownloadingContent1() {
    return install::deliver(AppProfile::FileName1, [this](const std::string& p) { LoadContent(p); });
}

engine::Sequence down::BeginDownloadingContent2() {
    return install::deliver(AppProfile::FileName2, [this](const std::string& p) { LoadContent(p); });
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
