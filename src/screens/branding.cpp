#include "screens/branding.hpp"

#include <array>
#include <optional>
#include <string>

#include "engine/color.hpp"
#include "profile/app_profile.hpp"
#include "profile/language.hpp"
#include "screens/select_mod.hpp"

namespace {

using TextSlot = engine::Ref<engine::Text> SetGameName::*;
using ImageSlot = engine::Ref<engine::Image> SetGameName::*;

constexpr std::array<ImageSlot, 36> kButtons = {
    &SetGameName::button1, &SetGameName::button2, &SetGameName::button3, &SetGameName::button4,
    &SetGameName::button5, &SetGameName::button6, &SetGameName::button7, &SetGameName::button8,
    &SetGameName::button9, &SetGameName::button10, &SetGameName::button11, &SetGameName::button12,
    &SetGameName::button13, &SetGameName::button14, &SetGameName::button15, &SetGameName::button16,
    &SetGameName::button17, &SetGameName::button18, &SetGameName::button19, &SetGameName::button20,
    &SetGameName::button21, &SetGameName::button22, &SetGameName::button23, &SetGameName::button24,
    &SetGameName::button25, &SetGameName::button26, &SetGameName::button27, &SetGameName::button28,
    &SetGameName::button29, &SetGameName::button30, &SetGameName::button31, &SetGameName::button32,
    &SetGameName::button33, &SetGameName::button34, &SetGameName::button35, &SetGameName::button36};
constexpr std::array<TextSlot, 28> kTitles = {
    &SetGameName::GameName1, &SetGameName::GameName2, &SetGameName::GameName3,
    &SetGameName::GameName4, &SetGameName::GameName5, &SetGameName::GameName6,
    &SetGameName::GameName7, &SetGameName::GameName8, &SetGameName::GameName9,
    &SetGameName::GameName10, &SetGameName::GameName11, &SetGameName::GameName12,
    &SetGameName::GameName13, &SetGameName::GameName14, &SetGameName::GameName15,
    &SetGameName::GameName16, &SetGameName::GameName17, &SetGameName::GameName18,
    &SetGameName::GameName19, &SetGameName::GameName20, &SetGameName::GameName21,
    &SetGameName::GameName22, &SetGameName::GameName23, &SetGameName::GameName24,
    &SetGameName::GameName25, &SetGameName::GameName26, &SetGameName::GameName27,
    &SetGameName::GameName28};

// An empty or vanished slot is skipped; a colour text that does not parse leaves the design's.
template <class Element>
void tint(const engine::Ref<Element>& slot, const std::string& colour_text) {
    Element* element = slot.get();
    if (!element) return;
    if (const std::optional<engine::Color> c = engine::parse_color(colour_text)) element->set_color(*c);
}

}  // namespace

void SetGameName::describe(engine::TypeBuilder<SetGameName>& t) {
    for (std::size_t i = 0; i < kTitles.size(); ++i) t.optional("GameName" + std::to_string(i + 1), kTitles[i]);
    t.optional("SplashLoading", &SetGameName::SplashLoading);
    for (std::size_t i = 0; i < kButtons.size(); ++i) t.optional("button" + std::to_string(i + 1), kButtons[i]);
    t.optional("Loading", &SetGameName::Loading);
    t.optional("LoadingBack", &SetGameName::LoadingBack);
}

void SetGameName::start() {
    using P = AppProfile;
    for (ImageSlot slot : kButtons) tint(this->*slot, P::ButtonColor);
    tint(SplashLoading, P::ButtonColor);
    for (TextSlot slot : kTitles) tint(this->*slot, P::TextTitleColor);
    tint(Loading, P::ColorProgressBar);
    tint(LoadingBack, P::ButtonColor);
}

void SetAbout1::describe(engine::TypeBuilder<SetAbout1>& t) { t.field("AboutMode", &SetAbout1::AboutMode); }

void SetAbout1::on_enable() {
    const int mod = SelectMod::MOD;
    if (mod != 1 && mod != 2) return;
    AboutMode->set_text(profile::addon_description(mod, profile::current_language()));
}

void SetSelectModName::describe(engine::TypeBuilder<SetSelectModName>& t) {
    t.field("Name1", &SetSelectModName::Name1).field("Name2", &SetSelectModName::Name2);
}

void SetSelectModName::start() {
    if (AppProfile::ModName1 == "1") Name1->set_text(AppProfile::ModName1EN);
    if (AppProfile::ModName2 == "1") Name2->set_text(AppProfile::ModName2EN);
}

void SelectedAddonTitle::describe(engine::TypeBuilder<SelectedAddonTitle>& t) {
    t.field("title", &SelectedAddonTitle::title);
}

void SelectedAddonTitle::on_enable() {
    // The names are the same in every language, as on the add-on list.
    if (SelectMod::MOD == 1) title->set_text(AppProfile::ModName1EN);
    else if (SelectMod::MOD == 2) title->set_text(AppProfile::ModName2EN);
}

void SetAbout2::describe(engine::TypeBuilder<SetAbout2>& t) { t.field("AboutMode", &SetAbout2::AboutMode); }
void SetAbout3::describe(engine::TypeBuilder<SetAbout3>& t) { t.field("AboutMode", &SetAbout3::AboutMode); }
void SetSplashName::describe(engine::TypeBuilder<SetSplashName>& t) {
    t.field("GameName1", &SetSplashName::GameName1).field("GameName2", &SetSplashName::GameName2);
}

ENGINE_COMPONENT(SetGameName);
ENGINE_COMPONENT(SetAbout1);
ENGINE_COMPONENT(SetSelectModName);
ENGINE_COMPONENT(SelectedAddonTitle);
ENGINE_COMPONENT(SetAbout2);
ENGINE_COMPONENT(SetAbout3);
ENGINE_COMPONENT(SetSplashName);
