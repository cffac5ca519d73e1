#pragma once
// What a page shows of one hand-off to the game, as a state the user can act on: sending (while
// the copy is made and the opener runs), sent (with a tick; the button offers to open again),
// nothing on the device opens the file (the button gives way to the game's store page), or
// failed (the button offers to try again). The install panel and the skin pages share it.
#include <string>

#include "engine/ref.hpp"

namespace install {

// The store page a user without the game is offered.
inline constexpr char kGameStoreLink[] = "market://search?q=Minecraft&c=apps";

enum class CardState { None, Sending, Sent, Downloaded, NoGame, Failed };

// The page's elements the card changes.
struct CardElements {
    engine::Ref<engine::Text> status;  // the card's line; its object is the card unless `card` is set
    engine::Ref<engine::Node> tick;    // optional: the state's icon (done, notice, failure), an image
    engine::Ref<engine::Text> label;   // optional: the hand-off button's label
    engine::Ref<engine::Node> button;  // optional: the hand-off button, hidden when nothing opens the file
    engine::Ref<engine::Node> store;   // optional: the store page button shown in its place
    engine::Ref<engine::Node> ready;   // optional: a note that the button is ready, hidden from sending on
    engine::Ref<engine::Node> card;    // optional: the card's own box (coloured by state), when the line is inside it
    engine::Ref<engine::Node> button_icon;  // optional: the button's icon, which shows "try again" on a retry
    engine::Ref<engine::Text> hint;    // optional: the instruction of the page, which follows the state
};

// The page's own words for the states that name what is handed; the hints may be null (the
// page's instruction then stays as it is).
struct CardWords {
    const char* sending;
    const char* no_game;
    const char* failed;
    const char* hint_sent = nullptr;
    const char* hint_downloaded = nullptr;
    const char* hint_no_game = nullptr;
    const char* hint_failed = nullptr;
};

// How each state looks: the card's fill, its line's colour and its icon (none while sending).
struct CardLook {
    const char* fill;
    const char* line;
    const char* icon_colour;
    const char* icon;  // a packaged picture, or null
};
CardLook card_look(CardState state);

class HandOffCard {
public:
    void show(const CardElements& elements, CardState state, const CardWords& words);
    // Back to the page as it was before the first hand-off: card hidden, button and its label back.
    void clear();
    CardState state() const { return m_state; }

private:
    CardElements m_elements;
    CardState m_state = CardState::None;
    std::string m_label_before;  // the button's label before the card changed it
    std::string m_hint_before;   // the page's instruction before the card changed it
    std::string m_icon_before;   // the button icon's picture before a retry changed it
    bool m_icon_shown_before = true;
};

}  // namespace install
