#include "install/hand_off_card.hpp"

#include "engine/node.hpp"
#include "engine/scene_loader.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"

namespace install {
namespace {

std::string words(const char* key) { return profile::text(key, profile::current_language()); }

void set_shown(const engine::Ref<engine::Node>& n, bool shown) {
    if (n) n->set_active(shown);
}

}  // namespace

// Dark words on a pale fill, 7:1 or more; each icon 4.5:1 or more on its fill. Done is green
// with a tick, a download blue with the download arrow (the user has a step left), a notice
// amber, a failure red.
CardLook card_look(CardState state) {
    switch (state) {
        case CardState::Sent: return {"#DFF6EA", "#0B4A2E", "#0B7A4B", "icon_tick.png"};
        case CardState::Downloaded: return {"#DCEBFB", "#0B3566", "#1559A8", "icon_install.png"};
        case CardState::NoGame: return {"#FFF0C7", "#4F3300", "#8A5A00", "icon_notice.png"};
        case CardState::Failed: return {"#FDE3E1", "#7A1A11", "#B3261E", "icon_failure.png"};
        default: return {"#E8EEF3", "#0F1E31", "#0F1E31", nullptr};
    }
}

namespace {

engine::Color colour(const char* hex) {
    engine::Color c;
    engine::SceneLoader::parse_scene_color(hex, c);
    return c;
}

constexpr char kRetryIcon[] = "icon_retry.png";

}  // namespace

void HandOffCard::show(const CardElements& elements, CardState state, const CardWords& page) {
    m_elements = elements;
    const auto& e = m_elements;
    if (!e.status) return;  // the page went meanwhile
    if (m_state == CardState::None) {
        if (e.label) m_label_before = e.label->text();
        if (e.hint) m_hint_before = e.hint->text();
        if (e.button_icon && e.button_icon->image()) {
            m_icon_before = e.button_icon->image()->sprite();
            m_icon_shown_before = e.button_icon->active_self();
        }
    }
    m_state = state;
    const char* key = state == CardState::Sending ? page.sending
                      : state == CardState::Sent  ? "handoff.sent"
                      : state == CardState::Downloaded ? "handoff.downloaded"
                      : state == CardState::NoGame ? page.no_game
                                                   : page.failed;
    e.status->set_text(words(key));
    engine::Node& card = e.card ? *e.card.node() : e.status.object();
    card.set_active(true);
    const CardLook look = card_look(state);
    if (card.image()) card.image()->set_color(colour(look.fill));
    e.status->set_color(colour(look.line));
    if (e.tick) {
        e.tick->set_active(look.icon != nullptr);
        if (look.icon && e.tick->image()) {
            e.tick->image()->set_sprite(look.icon);
            e.tick->image()->set_color(colour(look.icon_colour));
        }
    }
    set_shown(e.ready, false);
    set_shown(e.button, state != CardState::NoGame || !e.store);
    set_shown(e.store, state == CardState::NoGame);
    const bool retry = state == CardState::Failed || state == CardState::NoGame;
    if (e.label) {
        if (state == CardState::Sent) e.label->set_text(words("handoff.open_again"));
        else if (state == CardState::Downloaded) e.label->set_text(words("handoff.download_again"));
        else if (retry) e.label->set_text(words("handoff.try_again"));
    }
    // "Try again" looks the same on every page: the retry icon in the button.
    if (e.button_icon && e.button_icon->image() && state != CardState::Sending) {
        e.button_icon->image()->set_sprite(retry ? kRetryIcon : m_icon_before);
        e.button_icon->set_active(retry || m_icon_shown_before);
    }
    if (e.hint) {
        const char* hint = state == CardState::Sent         ? page.hint_sent
                           : state == CardState::Downloaded ? page.hint_downloaded
                           : state == CardState::NoGame     ? page.hint_no_game
                           : state == CardState::Failed     ? page.hint_failed
                                                            : nullptr;
        if (hint) e.hint->set_text(words(hint));
    }
}

void HandOffCard::clear() {
    if (m_state == CardState::None) return;
    m_state = CardState::None;
    const auto& e = m_elements;
    if (e.card) e.card->set_active(false);
    else if (e.status) e.status.object().set_active(false);
    set_shown(e.tick, false);
    set_shown(e.store, false);
    set_shown(e.button, true);
    if (e.label) e.label->set_text(m_label_before);
    if (e.hint) e.hint->set_text(m_hint_before);
    if (e.button_icon && e.button_icon->image()) {
        e.button_icon->image()->set_sprite(m_icon_before);
        e.button_icon->set_active(m_icon_shown_before);
    }
}

}  // namespace install
