#pragma once
// The product's skin pack: its six skins as one package that the game imports, made at build
// time and kept among the packaged assets under a fixed name. "Use in the game" on a skin page
// asks for a rewarded video; once one has been watched, the pack goes to the game by the add-on's
// delivery road, and the page says how the hand-off went.
#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

inline constexpr char kSkinPackFileName[] = "skin_pack.mcpack";

class UseInGame : public engine::Component {
public:
    static void describe(engine::TypeBuilder<UseInGame>& t);

    engine::Ref<engine::Node> prompt;  // the video prompt the skin pages share
    engine::Ref<engine::Text> status;  // this page's line for the hand-off's outcome

    // The pack waits for a finished video; only Ask arms it.
    static inline bool pending = false;

    void Ask();     // arms the pack and shows the prompt in place of this page
    void NotNow();  // leaves the prompt without a video: drops the pack, back to the page that asked

    // The reward routing's case for the pack: clears it, hides the prompt and starts the delivery
    // as a sequence of `runner` (so leaving the page does not cut it off). Returns the page that
    // asked, for the routing to show; empty when it is gone.
    static engine::Ref<engine::Node> pay_out(engine::Component& runner);

    void on_disable() override;  // a page left behind takes its outcome line with it
    void on_destroy() override;  // a page that goes while it asks drops the pack

    static void reset_statics();

private:
    static inline engine::Ref<engine::Node> s_asking_page;
};
