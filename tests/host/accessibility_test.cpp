// What a screen reader and a keyboard find on the bundled product's screens: every button named
// in the user's language (icon-only ones too), a heading on every screen, pictures named by what
// they show, the stars as one rating, the consent dialog alone while it is up, disabled buttons
// that say so and do nothing, reading order that follows the language; and a tree walked again
// only when something a screen reader would notice changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "host/accessibility.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/changes.hpp"
#include "engine/scene.hpp"
#include "screens/app_state.hpp"
#include "support/program.hpp"

namespace {
using automation::AccessItem;
using automation::AccessRole;
using automation::AccessTree;

std::string dump(const AccessTree& t) {
    std::ostringstream out;
    out << "lang " << t.lang << (t.rtl ? " rtl" : "") << (t.modal ? " modal" : "") << "\n";
    for (const auto& i : t.items)
        out << "  " << (i.group >= 0 ? "  " : "") << automation::role_name(i.role) << " \"" << i.name << "\""
            << (i.disabled ? " disabled" : "") << (i.checked ? " checked" : "") << (i.value >= 0 ? " =" + std::to_string(i.value) : "")
            << " @" << i.rect.x << "," << i.rect.y << " " << i.rect.w << "x" << i.rect.h << "\n";
    return out.str();
}

class AccessibleScreens : public ::testing::Test {
protected:
    automation::Host& start(const std::string& lang, const std::string& ads = "consent=none,interstitial=nofill") {
        app::reset_app_state();
        host = std::make_unique<automation::Host>(automation::headless_options(home.path(), lang, ads, "a11y"));
        return *host;
    }
    void run(const std::string& lines) {
        const auto r = automation::run_script_text(*host, lines, "a11y");
        ASSERT_EQ(r.exit_code, 0) << r.message << "\n" << dump(tree());
    }
    AccessTree tree() { return automation::build_access_tree(*host); }
    // The items point into the tree: a tree made for the call would be gone when they are read.
    std::vector<const AccessItem*> with_role(const AccessTree&& t, AccessRole role) = delete;
    std::vector<const AccessItem*> with_role(const AccessTree& t, AccessRole role) {
        std::vector<const AccessItem*> out;
        for (const auto& i : t.items)
            if (i.role == role) out.push_back(&i);
        return out;
    }

    testing_support::TempHome home;
    std::unique_ptr<automation::Host> host;
};

// Every panel, in a left-to-right and the right-to-left language: whatever can be pressed has a
// name, pictures are named, the screen has a heading, and everything lies on the canvas.
TEST_F(AccessibleScreens, EveryPanelNamesWhatItShowsInBothDirections) {
    for (const char* lang : {"en", "ar"}) {
        start(lang);
        run("wait 30\nexpect panel s2\ncall SelectMod.mod1\n");
        for (int s : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
            run("call MainController.Back s" + std::to_string(s) + "\nwait 0.5\n");
            const AccessTree t = tree();
            SCOPED_TRACE("s" + std::to_string(s) + " " + lang + "\n" + dump(t));
            EXPECT_EQ(t.lang, lang);
            EXPECT_EQ(t.rtl, std::string(lang) == "ar");
            EXPECT_FALSE(with_role(t, AccessRole::Heading).empty());
            for (const auto& i : t.items) {
                if (i.focusable() || i.role == AccessRole::Image || i.role == AccessRole::Figure ||
                    i.role == AccessRole::ProgressBar || i.role == AccessRole::RadioGroup) {
                    EXPECT_FALSE(i.name.empty()) << automation::role_name(i.role) << " " << i.key;
                }
                EXPECT_GT(i.rect.w, 0);
                EXPECT_GE(i.rect.x, 0);
                EXPECT_LE(i.rect.x + i.rect.w, 1080.5f);
                EXPECT_LE(i.rect.y + i.rect.h, 1920.5f);
            }
        }
    }
}

TEST_F(AccessibleScreens, MenuReadsTopDownWithThePolicyAsALink) {
    start("en");
    run("wait 30\nexpect panel s2\n");
    std::vector<std::pair<AccessRole, std::string>> got;
    for (const auto& i : tree().items) got.emplace_back(i.role, i.name);
    const std::vector<std::pair<AccessRole, std::string>> want = {
        {AccessRole::Image, "Block Raiders"},    {AccessRole::Heading, "Add-ons, skins and wallpapers"},
        {AccessRole::Button, "Add-ons"},         {AccessRole::Button, "Skins"},
        {AccessRole::Button, "Wallpapers"},      {AccessRole::Button, "Rate us"},
        {AccessRole::Button, "Share"},           {AccessRole::Link, "Privacy policy"},
        {AccessRole::Text, "Ad  ·  Test banner"}};
    EXPECT_EQ(got, want) << dump(tree());
}

// Rows read in the language's direction: in Arabic the grid's right column comes first, and the
// figure (mirrored to the right) before the picture beside it.
TEST_F(AccessibleScreens, RowsReadInTheLanguagesDirection) {
    for (const auto& [lang, first] : std::vector<std::pair<std::string, std::string>>{{"en", "Raider Knight"}, {"ar", "الفارس المغير"}}) {
        start(lang);
        run("wait 30\ncall MainController.Back s4\nwait 0.5\n");
        const AccessTree t = tree();
        const auto buttons = with_role(t, AccessRole::Button);
        ASSERT_GE(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->name, first);
        EXPECT_EQ(buttons[0]->rect.y, buttons[1]->rect.y) << "one row";
        EXPECT_EQ(buttons[0]->rect.x > buttons[1]->rect.x, lang == "ar") << dump(t);
    }
}

// The rating prompt: its icon-only close button is named, the stars are two ratings of five, and
// a star chosen through the accessible layer is the one checked.
TEST_F(AccessibleScreens, StarsAreOneRatingOfFiveAndTheCloseIconIsNamed) {
    start("en");
    run("wait 30\ncall MainController.Back s7\nwait 0.5\n");
    AccessTree t = tree();
    std::vector<std::string> buttons;
    for (const auto* b : with_role(t, AccessRole::Button)) buttons.push_back(b->name);
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Close"), buttons.end()) << dump(t);
    const auto groups = with_role(t, AccessRole::RadioGroup);
    ASSERT_EQ(groups.size(), 2u) << dump(t);
    EXPECT_EQ(groups[0]->name, "The app");
    const auto stars = with_role(t, AccessRole::Radio);
    ASSERT_EQ(stars.size(), 10u);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(stars[n]->name, std::to_string(n + 1) + " of 5 stars");
        EXPECT_FALSE(stars[n]->checked);
        EXPECT_EQ(&t.items[stars[n]->group], groups[0]);
    }
    ASSERT_TRUE(host->accessibility().activate(stars[2]->key));
    run("wait 0.5\n");
    t = tree();
    std::vector<std::string> checked;
    for (const auto* r : with_role(t, AccessRole::Radio))
        if (r->checked) checked.push_back(r->name);
    EXPECT_EQ(checked, std::vector<std::string>{"3 of 5 stars"}) << dump(t);
}

// While the consent dialog is up it is all there is, and answering it through the layer is
// answering it.
TEST_F(AccessibleScreens, ConsentDialogIsAloneAndAnsweredThroughTheLayer) {
    start("en", "consent=gdpr,interstitial=nofill");
    run("wait 13\nexpect log \"Consent form opened\"\n");
    const AccessTree t = tree();
    ASSERT_TRUE(t.modal);
    ASSERT_EQ(t.items.front().role, AccessRole::Dialog) << dump(t);
    EXPECT_FALSE(t.items.front().name.empty());
    std::vector<std::string> buttons;
    for (const auto& i : t.items) {
        EXPECT_TRUE(i.role == AccessRole::Dialog || i.group == 0) << i.name << " outside the dialog";
        if (i.role == AccessRole::Button) buttons.push_back(i.name);
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Accept", "Reject"}));
    host->accessibility().focus_next(false);
    EXPECT_EQ(host->accessibility().focused()->name, "Accept");
    ASSERT_TRUE(host->accessibility().activate_focused());
    run("wait 1\nexpect log \"Consent form closed\"\n");
    EXPECT_FALSE(tree().modal);
}

// The install button says it cannot act while the bar fills, and pressing it then does nothing.
TEST_F(AccessibleScreens, DisabledButtonSaysSoAndDoesNothing) {
    start("en");
    run("wait 30\ncall SelectMod.mod2\ncall MainController.Back s6\ntap MainController.LoadingFile\nexpect panel s16\n"
        "tap MainController.showRewardedVideo\nad watch\nexpect panel s8\nwait 1\n");
    const AccessTree t = tree();
    const auto it = std::find_if(t.items.begin(), t.items.end(), [](const AccessItem& i) { return i.name == "Please wait"; });
    ASSERT_NE(it, t.items.end()) << dump(t);
    EXPECT_TRUE(it->disabled);
    const auto bars = with_role(t, AccessRole::ProgressBar);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_GT(bars[0]->value, 0);
    EXPECT_LT(bars[0]->value, 100);
    EXPECT_FALSE(host->accessibility().activate(it->key));
    run("wait 0.2\nexpect panel s8\n");
    EXPECT_TRUE(host->opened_files().empty());

    // Full, it acts; what became of the add-on is a card that speaks when it changes.
    run("wait 5\n");
    const AccessTree full = tree();
    const auto install = std::find_if(full.items.begin(), full.items.end(), [](const AccessItem& i) { return i.name == "INSTALL"; });
    ASSERT_NE(install, full.items.end()) << dump(full);
    EXPECT_FALSE(install->disabled);
    ASSERT_TRUE(host->accessibility().activate(install->key));
    run("wait 0.5\nexpect opened data:glow_ores.mcpack\n");
    const AccessTree after = tree();  // kept: the cards point into it
    const auto cards = with_role(after, AccessRole::Status);
    ASSERT_EQ(cards.size(), 1u) << dump(after);
    EXPECT_FALSE(cards[0]->name.empty());
}

// The tree is walked again only when something a screen reader would notice changed: not while
// the figure turns on its own, but when the panel changes or the user turns it.
TEST_F(AccessibleScreens, TreeIsKeptWhileOnlyTheFigureTurnsOnItsOwn) {
    start("en");
    run("wait 30\ncall MainController.Back s9\nframes 2\n");
    automation::Accessibility& a = host->accessibility();
    const std::uint64_t before = a.generation();
    engine::Node* figure = host->runtime().scene()->find("Canvas/s9/Figure");
    const float yaw = figure->skin_model()->yaw();
    run("frames 30\n");
    ASSERT_NE(figure->skin_model()->yaw(), yaw) << "the figure turns on its own";
    EXPECT_EQ(a.generation(), before);
    ASSERT_TRUE(a.turn_figure(automation::Accessibility::kTurnStep));
    run("frames 1\n");
    EXPECT_NE(a.generation(), before);
    const std::uint64_t turned = a.generation();
    run("call MainController.Back s4\nframes 1\n");
    EXPECT_NE(a.generation(), turned);
}

}  // namespace
