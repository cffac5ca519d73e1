#include "install/skin_pack.hpp"

#include "engine/echo.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "install/delivery.hpp"
#include "install/content_opener.hpp"
#include "platform/hand_off.hpp"
#include "platform/system.hpp"

ENGINE_COMPONENT(UseInGame);

namespace {

UseInGame* asker_on(const engine::Ref<engine::Node>& page) {
    if (!page) return nullptr;
    for (const auto& c : page->components())
        if (auto* asker = dynamic_cast<UseInGame*>(c.get())) return asker;
    return nullptr;
}

// An outcome is shown only on the page the user is on: a page left behind offers its button
// afresh when it is shown again.
void tell(const engine::Ref<engine::Node>& page, install::CardState state) {
    UseInGame* asker = asker_on(page);
    if (!asker) return;
    if (state == install::CardState::Sending || page->active_in_hierarchy()) asker->show(state);
    else asker->forget_hand_off();
}

// Hears what became of the pack handed to the opener and says it on the page that asked. It
// outlives the pages, since the device may answer after the user has moved on.
class PackHandOff : public platform::HandOffListener {
public:
    void expect(const std::string& path, engine::Ref<engine::Node> page) {
        m_path = path;
        m_page = std::move(page);
        platform::set_hand_off_listener(this);
    }
    void on_hand_off(const std::string& path, platform::HandOff outcome) override {
        if (path != m_path) return;
        switch (outcome) {
            case platform::HandOff::HandedOver:
                UseInGame::paid = false;  // the video's reward has reached the game
                tell(m_page, install::CardState::Sent);
                break;
            case platform::HandOff::Downloaded:
                UseInGame::paid = false;  // the pack has left the app
                tell(m_page, install::CardState::Downloaded);
                break;
            case platform::HandOff::NoApplication: tell(m_page, install::CardState::NoGame); break;
            case platform::HandOff::Failed: tell(m_page, install::CardState::Failed); break;
        }
    }

private:
    std::string m_path;
    engine::Ref<engine::Node> m_page;
};

PackHandOff& pack_hand_off() {
    static PackHandOff listener;
    return listener;
}

// The pack's delivery as a sequence of `runner`, reported on `page`.
void deliver_pack(engine::Component& runner, const engine::Ref<engine::Node>& page) {
    tell(page, install::CardState::Sending);
    runner.start_sequence(install::deliver(
        kSkinPackFileName,
        [page](const std::string& path) {
            pack_hand_off().expect(path, page);
            bool called = false;
            try {
                called = AndroidContentOpenerWrapper::OpenContent(path);
            } catch (const platform::JavaError& e) {
                // The text is the Java code's own: a short printable excerpt of it.
                engine::log_error("Content opener failed: " + engine::echo(e.what(), 240));  // no report follows
            }
            if (!called) tell(page, install::CardState::Failed);
        },
        [page] { tell(page, install::CardState::Failed); }));
}

}  // namespace

void UseInGame::describe(engine::TypeBuilder<UseInGame>& t) {
    t.field("prompt", &UseInGame::prompt)
        .field("status", &UseInGame::status)
        .optional("tick", &UseInGame::tick)
        .optional("label", &UseInGame::label)
        .optional("button", &UseInGame::button)
        .optional("store", &UseInGame::store)
        .optional("card", &UseInGame::card)
        .optional("icon", &UseInGame::icon)
        .op("Ask", &UseInGame::Ask)
        .op("NotNow", &UseInGame::NotNow)
        .op("OpenGameStore", &UseInGame::OpenGameStore);
}

void UseInGame::Ask() {
    if (paid) {  // a video already paid for a hand-off that did not reach the game
        m_card.clear();
        engine::Component& by = runner();
        m_runs_delivery = &by == this;
        deliver_pack(by, engine::Ref<engine::Node>(node()));
        return;
    }
    pending = true;
    s_asking_page = engine::Ref<engine::Node>(node());
    prompt.object().set_active(true);
    node()->set_active(false);
}

void UseInGame::NotNow() {
    pending = false;
    prompt.object().set_active(false);
    if (s_asking_page) s_asking_page->set_active(true);
    s_asking_page = {};
}

void UseInGame::OpenGameStore() { engine::runtime().system().open_url(install::kGameStoreLink); }

engine::Ref<engine::Node> UseInGame::pay_out(engine::Component& runner) {
    pending = false;
    paid = true;
    s_runner_node = engine::Ref<engine::Node>(runner.node());
    s_runner_type = runner.type_name();
    engine::Ref<engine::Node> page = s_asking_page;
    s_asking_page = {};
    if (UseInGame* asker = asker_on(page)) asker->prompt.object().set_active(false);
    deliver_pack(runner, page);
    return page;
}

engine::Component& UseInGame::runner() {
    if (s_runner_node && s_runner_node->active_in_hierarchy())
        for (const auto& c : s_runner_node->components())
            if (c->type_name() == s_runner_type) return *c;
    return *this;
}

void UseInGame::show(install::CardState state) {
    m_card.show({status, tick, label, button, store, {}, card, icon, {}}, state,
                {"use_in_game.sending", "use_in_game.no_app", "use_in_game.failed"});
}

void UseInGame::forget_hand_off() { m_card.clear(); }

// Shown again, the page offers its button afresh, unless its hand-off is still under way.
void UseInGame::on_enable() {
    if (m_card.state() != install::CardState::Sending) m_card.clear();
}

// The copy stopped with the page, so no outcome will follow: the card must not keep sending.
void UseInGame::on_disable() {
    if (m_runs_delivery && m_card.state() == install::CardState::Sending) m_card.clear();
    m_runs_delivery = false;
}

void UseInGame::on_destroy() {
    if (s_asking_page.node() == node() || !s_asking_page) {
        pending = false;
        s_asking_page = {};
    }
}

void UseInGame::reset_statics() {
    pending = false;
    paid = false;
    s_asking_page = {};
    s_runner_node = {};
    s_runner_type.clear();
}
