// The main controller's panels and the moves between them.
#include "screens/main_controller/main_controller.hpp"

#include "engine/runtime.hpp"
#include "platform/ad_network.hpp"
#include "profile/app_profile.hpp"
#include "profile/language.hpp"
#include "screens/save_skin.hpp"
#include "screens/wallpaper.hpp"

namespace {
// The application key is taken from the profile once, the first time the class is used.
bool g_app_key_copied = false;

void copy_app_key_once() {
    if (g_app_key_copied) return;
    MainController::appKey = AppProfile::adAppKey;
    g_app_key_copied = true;
}
}  // namespace

MainController::MainController() { copy_app_key_once(); }

const char* const MainController::kToastRetired =
    "the save notice is the device's own, drawn over every screen, so no label of the design shows it";
MainController::~MainController() = default;

void MainController::describe(engine::TypeBuilder<MainController>& t) {
    t.field("loadingImage", &MainController::loadingImage)
        .field("btnText", &MainController::btnText)
        .field("s1", &MainController::s1)
        .field("s2", &MainController::s2)
        .field("s3", &MainController::s3)
        .field("s4", &MainController::s4)
        .field("s5", &MainController::s5)
        .field("s6", &MainController::s6)
        .field("s7", &MainController::s7)
        .field("s8", &MainController::s8)
        .field("s9", &MainController::s9)
        .field("s10", &MainController::s10)
        .field("s11", &MainController::s11)
        .field("s12", &MainController::s12)
        .field("s13", &MainController::s13)
        .field("s14", &MainController::s14)
        .field("s15", &MainController::s15)
        .field("s16", &MainController::s16)
        .retired("toast", kToastRetired);
    t.op("Back", &MainController::Back)
        .op("LoadScene", &MainController::LoadScene)
        .op("LoadingFile", &MainController::LoadingFile)
        .op("showInterstitial", &MainController::showInterstitial)
        .op("showBanner", &MainController::showBanner)
        .op("Toast", &MainController::Toast);
    t.op("requestConsentInfoUpdate", &MainController::requestConsentInfoUpdate)
        .op("loadConsentForm", &MainController::loadConsentForm)
        .op("showFormAsDialog", &MainController::showFormAsDialog)
        .op("showFormAsActivity", &MainController::showFormAsActivity)
        .op("initialize", &MainController::initialize)
        .op("setCustomVendor", &MainController::setCustomVendor)
        .op("shouldShowForm", &MainController::shouldShowForm)
        .op("getConsentZone", &MainController::getConsentZone)
        .op("getConsentStatus", &MainController::getConsentStatus)
        .op("isLoadedConsentForm", &MainController::isLoadedConsentForm)
        .op("printIABString", &MainController::printIABString)
        .op("printCurrentConsent", &MainController::printCurrentConsent);
    t.op("showRewardedVideo", &MainController::showRewardedVideo)
        .op("hideBanner", &MainController::hideBanner)
        .op("showBannerView", &MainController::showBannerView)
        .op("hideBannerView", &MainController::hideBannerView)
        .op("showBannerLeft", &MainController::showBannerLeft)
        .op("showBannerRight", &MainController::showBannerRight);
    t.op("BackSkin", &MainController::BackSkin)
        .op("isSkinFalse", &MainController::isSkinFalse)
        .op("BackInstall", &MainController::BackInstall);
}
ENGINE_COMPONENT(MainController);

void MainController::reset_statics() {
    g_app_key_copied = false;
    appKey.clear();
    ads = false;
    interIsShow = false;
    isDown = false;
    LoadA = false;
    s_ad_started = false;
    s_consent_asked = false;
    s_reloads_waiting = 0;
    s_show_failed_backoff = 0;
    s_inter_show_failed_backoff = 0;
}

void MainController::start() {
    const bool first = !s_consent_asked;
    if (first) {
        s_consent_asked = true;
        requestConsentInfoUpdate();
    }
    ads = false;
    interIsShow = false;
    isDown = false;
    saveskin = std::make_unique<SaveSkin>();
    savewall = std::make_unique<wallpaper>();
    LoadA = true;
    if (!first) {
        // Consent was asked and the ads started earlier in this process: this controller only
        // hears their events (from its awake on, so none is lost between two controllers), and
        // the splash has nothing left to wait for.
        start2scene();
    }
}

void MainController::panel_switch(engine::Ref<engine::Node> target) {
    for (auto* p : {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8, &s9, &s10, &s11, &s12, &s13, &s14, &s15, &s16})
        p->object().set_active(false);
    target.object().set_active(true);
}

void MainController::Back(engine::Ref<engine::Node> scene) { panel_switch(scene); }

void MainController::LoadScene(engine::Ref<engine::Node> scene) {
    interIsShow = false;
    if (ads) {
        start_sequence(loadScene(scene));
        showInterstitial();
        ads = false;
    } else {
        panel_switch(scene);
        ads = true;
    }
}

engine::Sequence MainController::loadScene(engine::Ref<engine::Node> sc) {
    co_await engine::until([] { return interIsShow; });
    panel_switch(sc);
    interIsShow = false;
    co_await engine::seconds(0.1);
}

void MainController::showInterstitial() {
    auto* rt = engine::Runtime::current_or_null();
    if (rt && rt->has_ads() && rt->ads().can_show(platform::kInterstitial, platform::kDefaultPlacement)) {
        rt->ads().show(platform::kInterstitial, platform::kDefaultPlacement);
        return;
    }
    interIsShow = true;
}

void MainController::showBanner() { engine::runtime().ads().show(platform::kBannerBottom, platform::kDefaultPlacement); }

void MainController::LoadingFile() {
    // Left during the fill of a watched video: back to its panel, where the fill goes on.
    if (LoadA && m_filling) {
        Back(s8);
        return;
    }
    if (LoadA) {
        isDown = true;
        Back(s16);
        return;
    }
    // The fill has run to its end: the install panel again, its INSTALL ready for this add-on or
    // the other, rather than a skin's page.
    Back(s8);
    LoadA = true;
}

// The toast comes up 1 s after the save has ended, as the device's notice: it is shown wherever
// the user is by then and goes by itself, so it is never cut short nor shown late.
void MainController::toast_after_a_second(bool saved) {
    engine::runtime().post_after(1, [saved] { gallery::toast(saved); });
}

void MainController::Toast() {
    const auto pending = std::exchange(m_pending_toast, nullptr);
    if (!pending) return toast_after_a_second(true);
    pending->asked = true;
    if (pending->saved) toast_after_a_second(*pending->saved);
}

void MainController::start2scene() {
    showBanner();
    s1.object().set_active(false);
    s2.object().set_active(true);
}
