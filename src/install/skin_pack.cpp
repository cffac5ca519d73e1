#include "install/skin_pack.hpp"

#include "engine/node.hpp"
#include "install/delivery.hpp"
#include "install/down.hpp"
#include "platform/hand_off.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"

ENGINE_COMPONENT(UseInGame);

namespace {

void tell(const engine::Ref<engine::Text>& status, const char* key) {
    if (!status) return;  // the page went meanwhile
    status->set_text(profile::text(key, profile::current_language()));
    status.object().set_active(true);
}

// Hears what became of the pack handed to the opener and says it on the page that asked. It
// outlives the pages, since the device may answer after the user has moved on.
class PackHandOff : public platform::HandOffListener {
public:
    void expect(const std::string& path, engine::Ref<engine::Text> line) {
        m_path = path;
        m_line = std::move(line);
        platform::set_hand_off_listener(this);
    }
    void on_hand_off(const std::string& path, platform::HandOff outcome) override {
        if (path != m_path) return;
        switch (outcome) {
            case platform::HandOff::Opening: tell(m_line, "use_in_game.opening"); break;
            case platform::HandOff::NoApplication: tell(m_line, "use_in_game.no_app"); break;
            case platform::HandOff::Failed: tell(m_line, "use_in_game.failed"); break;
        }
    }

private:
    std::string m_path;
    engine::Ref<engine::Text> m_line;
};

PackHandOff& pack_hand_off() {
    static PackHandOff listener;
    return listener;
}

}  // namespace

void UseInGame::describe(engine::TypeBuilder<UseInGame>& t) {
    t.field("prompt", &UseInGame::prompt)
        .field("status", &UseInGame::status)
        .op("Ask", &UseInGame::Ask)
        .op("NotNow", &UseInGame::NotNow);
}

void UseInGame::Ask() {
    pending = true;
    s_asking_page = engine::Ref<engine::Node>(node());
    if (status) status.object().set_active(false);
    prompt.object().set_active(true);
    node()->set_active(false);
}

void UseInGame::NotNow() {
    pending = false;
    prompt.object().set_active(false);
    if (s_asking_page) s_asking_page->set_active(true);
    s_asking_page = {};
}

engine::Ref<engine::Node> UseInGame::pay_out(engine::Component& runner) {
    pending = false;
    engine::Ref<engine::Node> page = s_asking_page;
    s_asking_page = {};
    engine::Ref<engine::Text> line;
    if (page) {
        for (const auto& c : page->components())
            if (auto* asker = dynamic_cast<UseInGame*>(c.get())) {
                asker->prompt.object().set_active(false);
                line = asker->status;
            }
    }
    runner.start_sequence(install::deliver(
        kSkinPackFileName,
        [line](const std::string& path) {
            pack_hand_off().expect(path, line);
            try {
                AndroidContentOpenerWrapper::OpenContent(path);
            } catch (...) {
                tell(line, "use_in_game.failed");  // the bridge itself failed: no report follows
                throw;
            }
        },
        [line] { tell(line, "use_in_game.failed"); }));
    return page;
}

void UseInGame::on_disable() {
    if (status) status.object().set_active(false);
}

void UseInGame::on_destroy() {
    if (s_asking_page.node() == node() || !s_asking_page) {
        pending = false;
        s_asking_page = {};
    }
}

void UseInGame::reset_statics() {
    pending = false;
    s_asking_page = {};
}
