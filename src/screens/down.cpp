#include "screens/down.hpp"

#include <filesystem>

#include "engine/echo.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "install/content_opener.hpp"
#include "install/delivery.hpp"
#include "install/package_fetch.hpp"
#include "platform/system.hpp"
#include "profile/app_profile.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"
#include "screens/select_mod.hpp"

ENGINE_COMPONENT(down);

void down::describe(engine::TypeBuilder<down>& t) {
    t.optional("status", &down::status)
        .optional("tick", &down::tick)
        .optional("label", &down::label)
        .optional("install", &down::install)
        .optional("store", &down::store)
        .optional("ready", &down::ready)
        .optional("card", &down::card)
        .optional("icon", &down::icon)
        .optional("hint", &down::hint)
        .op("OpenFile1", &down::OpenFile1)
        .op("OpenGameStore", &down::OpenGameStore);
}

void down::OpenFile1() {
    if (SelectMod::MOD != 1 && SelectMod::MOD != 2) return;
    // The package's fetch failed while the bar filled: the button's "Try again" fetches it again,
    // and the bar goes on as its bytes come.
    if (install::PackageFetch::retry()) return;
    m_handed.clear();  // a report about an earlier copy is not this one's
    show(install::CardState::Sending);
    start_sequence(SelectMod::MOD == 1 ? BeginDownloadingContent1() : BeginDownloadingContent2());
}

void down::OpenGameStore() { engine::runtime().system().open_url(install::kGameStoreLink); }

void down::LoadContent(const std::string& path) {
    m_handed = path;
    platform::set_hand_off_listener(this);
    bool called = false;
    try {
        called = AndroidContentOpenerWrapper::OpenContent(path);
    } catch (const platform::JavaError& e) {
        // The text is the Java code's own: a short printable excerpt of it.
        engine::log_error("Content opener failed: " + engine::echo(e.what(), 240));  // no report follows
    }
    if (!called) show(install::CardState::Failed);
}

engine::Sequence down::BeginDownloadingContent1() {
    return install::deliver(
        AppProfile::FileName1, [this](const std::string& p) { LoadContent(p); },
        [this] { show(install::CardState::Failed); });
}

engine::Sequence down::BeginDownloadingContent2() {
    return install::deliver(
        AppProfile::FileName2, [this](const std::string& p) { LoadContent(p); },
        [this] { show(install::CardState::Failed); });
}

void down::on_hand_off(const std::string& path, platform::HandOff outcome) {
    if (path != m_handed || !node() || !node()->active_in_hierarchy()) return;
    switch (outcome) {
        case platform::HandOff::HandedOver: show(install::CardState::Sent); break;
        case platform::HandOff::Downloaded: show(install::CardState::Downloaded); break;
        case platform::HandOff::NoApplication: show(install::CardState::NoGame); break;
        case platform::HandOff::Failed: show(install::CardState::Failed); break;
    }
}

void down::show(install::CardState state) {
    m_card.show({status, tick, label, install, store, ready, card, icon, hint}, state,
                {"install.sending", "install.handoff_no_app", "install.handoff_failed", "install.hint_sent",
                 "install.hint_downloaded", "install.hint_no_game", "install.hint_failed"});
}

// The panel's report goes with the panel (and so does its delivery): shown again, it offers the
// install afresh.
void down::on_enable() { m_card.clear(); }

void down::on_disable() { m_handed.clear(); }

void down::on_destroy() {
    if (platform::hand_off_listener() == this) platform::set_hand_off_listener(nullptr);
}
