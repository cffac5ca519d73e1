#pragma once
// The product's skin pack: its six skins as one package that the game imports, made at build
// time and kept among the packaged assets under a fixed name. "Use in the game" on a skin page
// asks for a rewarded video; once one has been watched, the pack goes to the game by the add-on's
// delivery road, and the page says how the hand-off went. A video's reward is kept until the pack
// has reached the game: a hand-off that failed, or found no game, is tried again without a video.
#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "install/hand_off_card.hpp"

inline constexpr char kSkinPackFileName[] = "skin_pack.mcpack";

class UseInGame : public engine::Component {
public:
    static void describe(engine::TypeBuilder<UseInGame>& t);

    engine::Ref<engine::Node> prompt;  // the video prompt the skin pages share
    engine::Ref<engine::Text> status;  // this page's card for the hand-off's outcome
    // Optional: what the card changes (install::HandOffCard): its tick, the button and its label,
    // the store page button shown in the button's place when nothing opens skin packs.
    engine::Ref<engine::Node> tick, button, store;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Node> card, icon;  // optional: the card's own box, the button's icon

    // The pack waits for a finished video; only Ask arms it.
    static inline bool pending = false;
    // A finished video paid for the pack and the pack has not reached the game yet.
    static inline bool paid = false;

    void Ask();     // arms the pack and shows the prompt in place of this page; once paid, hands it over
    void NotNow();  // leaves the prompt without a video: drops the pack, back to the page that asked
    void OpenGameStore();
    void show(install::CardState state);  // this page's card
    void forget_hand_off();               // an outcome heard while the page is not on show

    // The reward routing's case for the pack: clears it, hides the prompt and starts the delivery
    // as a sequence of `runner` (so leaving the page does not cut it off). Returns the page that
    // asked, for the routing to show; empty when it is gone.
    static engine::Ref<engine::Node> pay_out(engine::Component& runner);

    void on_enable() override;
    void on_disable() override;  // a copy running on this page stops with it
    void on_destroy() override;  // a page that goes while it asks drops the pack

    static void reset_statics();

private:
    static inline engine::Ref<engine::Node> s_asking_page;
    // Where the reward's delivery ran (a component that outlasts the pages): a retry runs there
    // too, so leaving the page does not cut its copy off and leave the card sending.
    static inline engine::Ref<engine::Node> s_runner_node;
    static inline std::string s_runner_type;
    engine::Component& runner();
    install::HandOffCard m_card;
    bool m_runs_delivery = false;  // this page's own sequence makes the copy
};
