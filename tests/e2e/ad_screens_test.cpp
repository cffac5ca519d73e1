// The ad network's screens as the device draws them: the consent dialog's own buttons answer
// it, and nothing under a screen or a banner takes a tap.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "screens/app_state.hpp"
#include "support/program.hpp"

namespace {
using platform::render::Overlay;
using platform::render::OverlayItem;

std::unique_ptr<automation::Host> start(const testing_support::TempHome& home, const std::string& ads,
                                        const std::string& lang = "en") {
    const auto o = automation::headless_options(home.path(), lang, ads, "screens");
    app::reset_app_state();
    return std::make_unique<automation::Host>(o);
}

const OverlayItem* button(const std::vector<Overlay>& overlays, const std::string& text) {
    for (const auto& o : overlays)
        for (const auto& i : o.items)
            if (i.on_tap && i.text == text) return &i;
    return nullptr;
}

TEST(AdScreens, ConsentDialogButtonsAnswerIt) {
    const struct {
        const char* button;
        const char* logged;
    } cases[] = {{"Accept", "consent status: PERSONALIZED"}, {"Reject", "consent status: NON_PERSONALIZED"}};
    for (const auto& c : cases) {
        testing_support::TempHome home;
        auto host = start(home, "consent=gdpr");
        ASSERT_EQ(automation::run_script_text(*host, "wait 13\n", "consent").exit_code, 0);
        auto overlays = automation::device_overlays(*host);
        const OverlayItem* b = button(overlays, c.button);
        ASSERT_NE(b, nullptr) << c.button;
        // While the dialog is up, a tap anywhere stays on it.
        EXPECT_TRUE(std::any_of(overlays.begin(), overlays.end(), [](const Overlay& o) { return o.blocks({540, 1800}); }));
        b->on_tap();
        ASSERT_EQ(automation::run_script_text(*host, "frames 2\n", "consent").exit_code, 0);
        EXPECT_TRUE(host->log().contains(c.logged)) << c.button;
        EXPECT_EQ(button(automation::device_overlays(*host), c.button), nullptr);
    }
}

// The consent dialog nudges neither way: its two answers have one size, fill, ink and type, in
// every zone that asks and every language.
TEST(AdScreens, ConsentAnswersWeighTheSame) {
    const struct {
        const char* lang;
        const char* accept;
        const char* reject;     // in a consent zone
        const char* opt_out;    // where the user may only opt out
    } cases[] = {{"en", "Accept", "Reject", "Do not share"},
                 {"ru", "Принять", "Отклонить", "Не передавать"},
                 {"es", "Aceptar", "Rechazar", "No compartir"},
                 {"pt-BR", "Aceitar", "Recusar", "Não compartilhar"},
                 {"ar", "قبول", "رفض", "عدم المشاركة"}};
    for (const auto& c : cases)
        for (const bool ccpa : {false, true}) {
            SCOPED_TRACE(std::string(c.lang) + (ccpa ? " ccpa" : " gdpr"));
            testing_support::TempHome home;
            auto host = start(home, ccpa ? "consent=ccpa" : "consent=gdpr", c.lang);
            ASSERT_EQ(automation::run_script_text(*host, "wait 13\n", "consent").exit_code, 0);
            const auto overlays = automation::device_overlays(*host);
            const OverlayItem* yes = button(overlays, c.accept);
            const OverlayItem* no = button(overlays, ccpa ? c.opt_out : c.reject);
            ASSERT_NE(yes, nullptr);
            ASSERT_NE(no, nullptr);
            EXPECT_EQ(yes->rect.w, no->rect.w);
            EXPECT_EQ(yes->rect.h, no->rect.h);
            EXPECT_EQ(yes->fill, no->fill);
            EXPECT_EQ(yes->text_color, no->text_color);
            EXPECT_EQ(yes->font_size, no->font_size);
            EXPECT_EQ(yes->bold, no->bold);
        }
}

TEST(AdScreens, BannerTakesTapsOnlyWhereItIs) {
    testing_support::TempHome home;
    auto host = start(home, "consent=none");
    ASSERT_EQ(automation::run_script_text(*host, "wait 30\nexpect panel s2\n", "menu").exit_code, 0);
    const auto overlays = automation::device_overlays(*host);
    auto blocks = [&](engine::Vec2 p) {
        return std::any_of(overlays.begin(), overlays.end(), [&](const Overlay& o) { return o.blocks(p); });
    };
    EXPECT_TRUE(blocks({540, 1900}));  // the bottom banner
    EXPECT_FALSE(blocks({540, 900}));  // the menu above it
    EXPECT_EQ(blocks({540, 1900}), host->covered_at({540, 1900}));
}

TEST(AdScreens, ClosingAnInterstitialWithItsButton) {
    testing_support::TempHome home;
    auto host = start(home, "consent=none");
    ASSERT_EQ(automation::run_script_text(*host,
                                          "wait 30\ntap MainController.LoadScene s3\nwait 1\n"
                                          "tap MainController.LoadScene s6\nwait 1\n",
                                          "menu")
                  .exit_code,
              0);
    ASSERT_TRUE(host->app_covered());
    const auto overlays = automation::device_overlays(*host);
    const OverlayItem* close = button(overlays, "Close");
    ASSERT_NE(close, nullptr);
    close->on_tap();
    ASSERT_EQ(automation::run_script_text(*host, "wait 1\nexpect panel s6\n", "after").exit_code, 0);
    EXPECT_FALSE(host->app_covered());
}

TEST(AdScreens, TheNetworksScreensSpeakTheDevicesLanguageAndReadFromItsSide) {
    const struct {
        const char* lang;
        const char* accept;
        const char* close;
        bool close_on_left;
    } cases[] = {{"ru-RU", "Принять", "Закрыть", false},  {"es-MX", "Aceptar", "Cerrar", false},
                 {"pt-BR", "Aceitar", "Fechar", false},   {"ar-EG", "قبول", "إغلاق", true},
                 {"de-DE", "Accept", "Close", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        testing_support::TempHome home;
        auto host = start(home, "consent=gdpr,interstitial-seconds=0", c.lang);
        ASSERT_EQ(automation::run_script_text(*host, "wait 13\n", "consent").exit_code, 0);
        const auto dialog = automation::device_overlays(*host);
        const OverlayItem* accept = button(dialog, c.accept);
        ASSERT_NE(accept, nullptr);
        accept->on_tap();
        ASSERT_EQ(automation::run_script_text(*host,
                                              "wait 30\ntap MainController.LoadScene s3\nwait 1\n"
                                              "tap MainController.LoadScene s6\nwait 1\n",
                                              "menu")
                      .exit_code,
                  0);
        const auto ad = automation::device_overlays(*host);
        const OverlayItem* close = button(ad, c.close);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->rect.x + close->rect.w / 2 < 540, c.close_on_left);
    }
}

// The window sleeps until the device's screens next change on their own: each time it is given,
// they look as they did until just before it and different from it on; once nothing on them
// moves by itself (the close button up, the notice gone) there is no such time.
TEST(AdScreens, NextChangeIsWhenTheScreensNextLookDifferent) {
    const auto same = [](const std::vector<Overlay>& a, const std::vector<Overlay>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Overlay& x, const Overlay& y) { return x.looks_like(y); });
    };
    const struct {
        const char* name;
        std::function<void(automation::Host&)> put_up;
        int changes;  // at least, before nothing changes by itself
    } cases[] = {
        {"an interstitial counting down to its close button",
         [](automation::Host& h) { ASSERT_TRUE(h.ad_network().show(platform::kInterstitial, platform::kDefaultPlacement)); }, 3},
        {"a notice", [](automation::Host& h) { h.show_notice("Copied", 1.5); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        auto host = start(home, "consent=none,interstitial-seconds=2.5");
        ASSERT_EQ(automation::run_script_text(*host, "wait 20\n", "menu").exit_code, 0);
        host->ad_network().cache(platform::kInterstitial);
        ASSERT_EQ(automation::run_script_text(*host, "wait 2\n", "load").exit_code, 0);
        c.put_up(*host);
        host->step_frame();
        int changes = 0;
        for (double next = automation::next_device_change(*host); std::isfinite(next);
             next = automation::next_device_change(*host), ++changes) {
            ASSERT_LT(changes, 100);
            const auto before = automation::device_overlays(*host);
            while (host->runtime().time() + host->frame_seconds() < next) {
                host->step_frame();
                ASSERT_TRUE(same(before, automation::device_overlays(*host))) << "changed before " << next;
            }
            while (host->runtime().time() < next) host->step_frame();
            EXPECT_FALSE(same(before, automation::device_overlays(*host))) << "unchanged at " << next;
        }
        EXPECT_GE(changes, c.changes);
    }
}

}  // namespace

// The back key while an ad covers the app is the ad's, as on the phone: it does nothing until the
// ad offers its close button, then presses it; the panels under the ad never move.
TEST(AdScreens, BackKeyBelongsToTheAdOnScreen) {
    testing_support::TempHome home;
    auto host = start(home, "consent=none,interstitial-seconds=2.5,video-seconds=3");
    auto run = [&](const char* lines) {
        const auto r = automation::run_script_text(*host, lines, "back");
        ASSERT_EQ(r.exit_code, 0) << r.message;
    };
    run("wait 30\ntap MainController.LoadScene s3\nwait 1\nexpect panel s3\n");
    // An interstitial counting down: back does nothing, neither to it nor to the add-on list.
    ASSERT_TRUE(host->ad_network().show(platform::kInterstitial, platform::kDefaultPlacement));
    run("frames 2\nkey back\nwait 0.5\nexpect panel s3\n");
    EXPECT_TRUE(host->app_covered());
    // Once it offers its close button, back closes it, and only it.
    run("wait 2.5\nkey back\nwait 0.5\nexpect panel s3\n");
    EXPECT_FALSE(host->app_covered());
    // A rewarded video offers its close button as it plays: back closes it unwatched, and the
    // prompt under it stays.
    run("tap SelectMod.mod2\nwait 1\nexpect panel s6\ntap MainController.LoadingFile\nexpect panel s16\n"
        "tap MainController.showRewardedVideo\nwait 1\nkey back\nwait 0.5\nexpect panel s16\n"
        "expect log \"Rewarded video closed, finished false\"\n");
    EXPECT_FALSE(host->app_covered());
}
