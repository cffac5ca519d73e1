#pragma once
// Delivers the selected add-on to the game: copies its package out of the packaged assets into
// the persistent-data directory and hands the copy to the content opener.
#include <string>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/ref.hpp"
#include "install/hand_off_card.hpp"
#include "platform/hand_off.hpp"
#include "platform/java.hpp"

class down : public engine::Component, public platform::HandOffListener {
public:
    static void describe(engine::TypeBuilder<down>& t);

    // Optional: the card that says what became of the last delivery, in the user's language,
    // and the elements it changes (install::HandOffCard).
    engine::Ref<engine::Text> status;
    engine::Ref<engine::Node> tick, install, store, ready;
    engine::Ref<engine::Text> label;
    // Optional: the card's own box, the install button's icon and the panel's instruction.
    engine::Ref<engine::Node> card, icon;
    engine::Ref<engine::Text> hint;

    void OpenFile1();      // add-on 1 or 2 as SelectMod.MOD says; any other value does nothing
    void OpenGameStore();  // the game's store page, offered when nothing opens add-ons

    void on_hand_off(const std::string& path, platform::HandOff outcome) override;
    void on_enable() override;   // the panel's report goes with the panel
    void on_disable() override;
    void on_destroy() override;

private:
    void LoadContent(const std::string& path);
    void show(install::CardState state);
    install::HandOffCard m_card;
    std::string m_handed;  // the copy handed to the opener last
    engine::Sequence BeginDownloadingContent1();
    engine::Sequence BeginDownloadingContent2();
};
