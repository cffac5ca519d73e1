// The web program: the app in the browser's canvas. Private storage is loaded from IndexedDB
// first; then the host starts as the desktop's does, on the packed product, and the page runs
// it. `?script=FILE` (fetched by the page before the start) plays a script and leaves its result
// in window.packdeckResult; `?ads=LIST` sets the local ad network. With no consent zone in it, the
// browser's time zone places the visitor.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/device_texts.hpp"
#include "host/host.hpp"
#include "host/web/page.hpp"
#include "host/web/page_a11y.hpp"
#include "automation/script.hpp"
#include "platform/local_ads/ad_options.hpp"
#include "platform/local_ads/consent_zone_rule.hpp"
#include "platform/local_ads/consent_store.hpp"
#include "platform/web/browser.hpp"
#include "platform/web/files/storage.hpp"
#include "platform/web/system/page_values.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"
#include "engine/log.hpp"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kScriptFile = "/page/script";  // where the page puts the fetched script
constexpr const char* kScriptRefused = "/page/script-refused";  // or why it did not fetch it

std::unique_ptr<automation::Host> g_host;

void fail(const std::string& why, bool scripted) {
    packdeck_js_fail(why.c_str());
    if (scripted) packdeck_js_result(2, 0, why.c_str());
}

// The ad list with the visitor's consent zone: the one it names (a test aid), else the one of
// the browser's time zone, which `note` then says.
std::string with_consent_zone(const std::string& ads, std::string& note) {
    std::size_t at = 0;
    while (at <= ads.size()) {
        const std::size_t comma = std::min(ads.find(',', at), ads.size());
        std::string entry = ads.substr(at, comma - at);
        entry.erase(0, entry.find_first_not_of(" \t"));
        if (entry.rfind("consent", 0) == 0 && entry.find_first_not_of(" \t", 7) == entry.find('=')) return ads;
        at = comma + 1;
    }
    const std::string time_zone = platform::web::browser_time_zone();
    const char* zone = "none";
    switch (platform::consent_zone_for_time_zone(time_zone)) {
        case platform::ConsentZone::Gdpr: zone = "gdpr"; break;
        case platform::ConsentZone::Ccpa: zone = "ccpa"; break;
        default: break;
    }
    note = std::string("Consent zone ") + zone + " from the browser's time zone " +
           (time_zone.empty() ? "(none named)" : time_zone);
    return ads.empty() ? std::string("consent=") + zone : ads + ",consent=" + zone;
}

void start(int storage_loaded) {
    automation::Options o;
    const auto product = automation::product_paths("/product");
    o.profile = product.profile;
    o.scenes = product.scenes;
    o.strings = product.strings;
    o.assets = product.assets;
    o.data_dir = kDataDir;
    o.lang = platform::web::browser_language();
    o.lang_given = true;
    o.text_variant = "download";  // INSTALL here downloads the package, and the hints say so
    std::string zone_note;
    o.ads = with_consent_zone(platform::web::page_query("ads"), zone_note);
    o.reduce_motion = automation::page_reduces_motion();
    o.screenshots = "/shots";  // names only: the page keeps each shot (window.packdeckShots)
    const std::string script_name = platform::web::page_query("script");
    const bool scripted = !script_name.empty();
    if (scripted) o.script = kScriptFile;
    // A script from another site is not run, nor the app under its name.
    if (std::ifstream refused(kScriptRefused); scripted && refused) {
        std::stringstream why;
        why << refused.rdbuf();
        return fail(why.str(), true);
    }
    if (!storage_loaded) engine::log_error("The data kept in this browser could not be read; starting without it");
    // A ?ads= the local network cannot take is said on the page; the app starts all the same,
    // with the network as it is by default, and a script is not played against it.
    std::string bad_ads;
    try {
        platform::local_ads::parse_ad_options(o.ads);
    } catch (const platform::local_ads::AdOptionsError& e) {
        bad_ads = std::string("?ads=") + o.ads + ": " + e.what();
        o.ads.clear();
        o.script.clear();
    }

    try {
        g_host = std::make_unique<automation::Host>(o);
    } catch (const automation::StartupError& e) {
        return fail(e.what(), scripted);
    } catch (const std::exception& e) {
        return fail(e.what(), scripted);
    }
    if (!zone_note.empty()) engine::log_info(zone_note);
    if (const std::string why = automation::start_page(*g_host); !why.empty()) return fail(why, scripted);
    // A write-back the browser refused leaves its earlier copy as it was; the user hears that
    // what they just did was not kept.
    platform::web::set_storage_failure_handler([](const std::string& why) {
        engine::log_error("The data could not be kept in this browser: " + why);
        const auto language = profile::language_from_tag(g_host->system().system_language());
        g_host->show_notice(automation::device_text(automation::DeviceText::StorageNotKept, language),
                            automation::Host::kNoticeSeconds);
        automation::page_wake();
    });
    // Another tab answered the consent dialog: the latest answer stands here too.
    platform::web::set_storage_change_handler([](const std::string& name) {
        if (name != platform::local_ads::kConsentStoreFile) return;
        g_host->ad_network().kept_consent_changed();
        automation::page_wake();
    });
    packdeck_js_started();
    if (!bad_ads.empty()) {
        packdeck_js_note(bad_ads.c_str());
        if (scripted) packdeck_js_result(2, 0, bad_ads.c_str());
        return;
    }
    if (!scripted) return;

    std::ifstream in(kScriptFile, std::ios::binary);
    if (!in) return fail("cannot read the script " + script_name, true);
    std::stringstream text;
    text << in.rdbuf();
    const auto result = automation::run_script_text(*g_host, text.str(), script_name);
    // "FILE:LINE: why": the line is the number after the name.
    int line = 0;
    if (result.exit_code != 0 && result.message.rfind(script_name + ":", 0) == 0)
        line = std::atoi(result.message.c_str() + script_name.size() + 1);
    packdeck_js_result(result.exit_code, line, result.message.c_str());
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_back() { automation::page_back(); }

// One more script line against the running app (a test's check after the browser acted): ""
// when it held, else why not.
extern "C" EMSCRIPTEN_KEEPALIVE const char* packdeck_check(const char* line) {
    static std::string message;
    if (!g_host) return "the app has not started";
    message = automation::run_script_text(*g_host, line, "check").message;
    return message.c_str();
}

// The share sheet a picture went to has closed: 1 shared, 0 closed by the user (nothing to
// say), -1 failed (the page downloaded the picture instead).
extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_share_ended(int outcome, const char* name) {
    if (!g_host) return;
    engine::log_info(std::string(outcome > 0 ? "Shared " : outcome == 0 ? "Share sheet closed: " : "Share failed, downloaded ") +
                     name);
    if (outcome == 0) return;
    const auto language = profile::language_from_tag(g_host->system().system_language());
    g_host->show_notice(profile::text(outcome > 0 ? "toast.shared" : "toast.share_failed_downloaded", language),
                        automation::Host::kNoticeSeconds);
    automation::page_wake();
}

// The clipboard has answered a shared text.
extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_text_copied(int copied) {
    if (!g_host) return;
    g_host->text_copied(copied != 0);
    automation::page_wake();
}

int main() {
    // The fonts are packed with the product.
    setenv("PACKDECK_FONT_DIR", "/fonts", 1);
    // Only the app's own small state is kept across visits; a delivered package leaves as a
    // download and is never stored.
    platform::web::mount_storage(kDataDir, {platform::local_ads::kConsentStoreFile}, &start);
    return 0;
}
