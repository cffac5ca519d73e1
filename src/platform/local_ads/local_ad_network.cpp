/*
 * Routes the app's ad calls to the consent tool, the two full-screen slots and the banners, which
 * share one core and through it one modal screen and one redraw counter. A start records what was
 * asked for and adds its types to a mask; caching and showing check that mask first, then go to a
 * full-screen slot or, for banner types, to the shared banners. The user's side comes in through
 * the answer and close operations, which return an empty string when done and a reason otherwise.
 * The window reads a snapshot of it all and draws from that.
 */
#include "platform/local_ads/local_ad_network.hpp"

#include "engine/log.hpp"
#include "platform/local_ads/fullscreen_ad.hpp"
#include "platform/local_ads/local_ad_core.hpp"
#include "platform/local_ads/local_banners.hpp"
#include "platform/local_ads/local_consent.hpp"

namespace platform::local_ads {
namespace {

bool known_placement(const std::string& placement) {
    return placement == kDefaultPlacement || placement == kRewardPlacement;
}

bool is_banner(AdType type) {
    return type == kBanner || type == kBannerBottom || type == kBannerLeft || type == kBannerRight ||
           type == kBannerView;
}

// The ad type the start must have named for `type` to work.
unsigned started_type(AdType type) { return is_banner(type) ? kBanner : static_cast<unsigned>(type); }

// Lists the set bits in the fixed order of the calls below, separated by commas. Bits without a
// name are left out, and a mask with no named bit gives "no ad type". Used for log text only.
std::string type_names(unsigned types) {
    std::string out;
    auto add = [&](unsigned bit, const char* name) {
        if (!(types & bit)) return;
        if (!out.empty()) out += ", ";
        out += name;
    };
    add(kInterstitial, "interstitial");
    add(kBanner, "banner");
    add(kBannerBottom, "bottom banner");
    add(kBannerLeft, "left banner");
    add(kBannerRight, "right banner");
    add(kBannerView, "banner view");
    add(kRewardedVideo, "rewarded video");
    return out.empty() ? "no ad type" : out;
}

}  // namespace

class LocalAdNetwork::Impl {
public:
    Impl(MainThread& main_thread, const System& system, AdOptions o) : core(main_thread, system, o) {}

    // The core first: it outlives the roles, which post through it.
    AdCore core;
    LocalConsent consent{core};
    FullScreenAd interstitial{core, FullScreenAd::Kind::Interstitial};
    FullScreenAd video{core, FullScreenAd::Kind::RewardedVideo};
    LocalBanners banners{core};
    ListenerSlot<PermissionListener> permission_listener;

    std::vector<std::pair<Setting, bool>> settings;
    std::vector<AdStart> starts;
    // Union of the types of all starts: a later start adds types and takes none away.
    unsigned started_types = 0;

    // Every banner type is looked up as kBanner, so a start for kBanner also enables the side
    // banners and the banner view.
    bool started_for(AdType type) const { return started_types & started_type(type); }
    // The full-screen slot of `type`; null for banners.
    FullScreenAd* full_screen(AdType type) {
        if (type == kInterstitial) return &interstitial;
        if (type == kRewardedVideo) return &video;
        return nullptr;
    }
    // Shares the lookup with the overload above. The Impl itself is created non-const, and the
    // result is const again, so a const caller gets no way to change the slot.
    const FullScreenAd* full_screen(AdType type) const { return const_cast<Impl*>(this)->full_screen(type); }
    // The full-screen ad on screen; null when none is.
    FullScreenAd* on_screen() {
        // The slots share the core's single modal screen, so at most one matches and the order
        // does not matter.
        for (FullScreenAd* ad : {&interstitial, &video})
            if (ad->on_screen()) return ad;
        return nullptr;
    }
    const FullScreenAd* on_screen() const { return const_cast<Impl*>(this)->on_screen(); }

    // Both start overloads end here after filling in their own consent field. The key is only
    // tested for being empty, and an empty one still starts the network; the log line just says
    // so.
    void record_start(const std::string& app_key, unsigned ad_types, AdStart s, const std::string& consent_text) {
        s.ad_types = ad_types;
        s.key_given = !app_key.empty();
        starts.push_back(s);
        started_types |= ad_types;
        engine::log_info(std::string("Ad network: started for ") + type_names(ad_types) + consent_text +
                         (s.key_given ? "" : ", without an application key"));
    }
};

LocalAdNetwork::LocalAdNetwork(MainThread& main_thread, const System& system, AdOptions options)
    : m_impl(std::make_unique<Impl>(main_thread, system, options)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
LocalAdNetwork::~LocalAdNetwork() = default;

ConsentManager& LocalAdNetwork::consent_manager() { return m_impl->consent; }

// Appends without looking for an earlier value: setting the same thing twice leaves two entries,
// in call order.
void LocalAdNetwork::set(Setting setting, bool value) { m_impl->settings.emplace_back(setting, value); }

// Leaves the consent record null; a filled consent_flag is what marks a start made through this
// overload.
void LocalAdNetwork::start(const std::string& app_key, unsigned ad_types, bool consent) {
    AdStart s;
    s.consent_flag = consent;
    m_impl->record_start(app_key, ad_types, s, std::string(", consent flag ") + (consent ? "true" : "false"));
}

// A null consent is accepted: it is recorded as null and logged as "none".
void LocalAdNetwork::start(const std::string& app_key, unsigned ad_types, ConsentRecordPtr consent) {
    AdStart s;
    s.consent_record = consent;
    m_impl->record_start(app_key, ad_types, s,
                         std::string(", consent ") + (consent ? to_string(consent->status()) : "none"));
}

void LocalAdNetwork::set_banner_listener(BannerListener* l) { m_impl->banners.set_listener(l); }
void LocalAdNetwork::set_interstitial_listener(InterstitialListener* l) {
    m_impl->interstitial.set_interstitial_listener(l);
}
void LocalAdNetwork::set_rewarded_video_listener(RewardedVideoListener* l) { m_impl->video.set_video_listener(l); }

void LocalAdNetwork::cache(AdType type) {
    Impl& s = *m_impl;
    FullScreenAd* ad = s.full_screen(type);
    // A value that is neither a full-screen type nor a banner type is dropped with no log line and
    // no event.
    if (!ad && !is_banner(type)) return;
    if (!s.started_for(type)) {
        engine::log_info(std::string("Ad network: ") + type_names(type) + " asked for before the network was started for it");
        // An early request is answered with a failed load instead of silence, so an app waiting
        // for a result gets one.
        if (ad) ad->fail_load();
        else if (is_banner(type)) s.banners.fail_load();
        return;
    }
    if (ad) ad->load();
    else if (is_banner(type)) s.banners.load();
}

// All banner types share one load, so caching the left banner makes the bottom one and the banner
// view loaded too.
bool LocalAdNetwork::is_loaded(AdType type) const {
    if (const FullScreenAd* ad = m_impl->full_screen(type)) return ad->loaded();
    return is_banner(type) && m_impl->banners.loaded();
}

// Stricter than `show` for banners: this needs a finished load, while `show` accepts a banner that
// is still to be loaded. A full-screen ad has the last word on its own state.
bool LocalAdNetwork::can_show(AdType type, const std::string& placement) const {
    const Impl& s = *m_impl;
    if (!known_placement(placement) || !s.started_for(type) || !is_loaded(type)) return false;
    if (const FullScreenAd* ad = s.full_screen(type)) return ad->can_show();
    return true;
}

// For a banner, true means the request was accepted, not that it is visible: without a loaded
// banner it appears when the load fills. False leaves the banners untouched.
bool LocalAdNetwork::show(AdType type, const std::string& placement) {
    Impl& s = *m_impl;
    if (!known_placement(placement) || !s.started_for(type)) return false;
    if (FullScreenAd* ad = s.full_screen(type)) return ad->show();
    if (!is_banner(type)) return false;
    if (type == kBannerView) {
        // A banner view shown without a position goes to the bottom edge: on a 1080 x 1920 screen,
        // y = 1920 - 150 = 1770.
        show_banner_view(s.core.resolution().height - s.core.units(50), placement);
        return true;
    }
    s.banners.show(type == kBannerLeft    ? BannerPlace::Left
                   : type == kBannerRight ? BannerPlace::Right
                                          : BannerPlace::Bottom);
    return true;
}

// Full-screen types fall through and nothing happens; those leave the screen by `close_ad`.
void LocalAdNetwork::hide(AdType type) {
    if (type == kBannerView) m_impl->banners.hide_view();
    else if (is_banner(type)) m_impl->banners.hide_banner();
}

void LocalAdNetwork::destroy(AdType type) {
    // For banners the exact type does not matter: destroying the left one also hides the view and
    // drops the shared load.
    if (FullScreenAd* ad = m_impl->full_screen(type)) ad->destroy();
    else if (is_banner(type)) m_impl->banners.destroy();
}

void LocalAdNetwork::show_banner_view(int y, const std::string& placement) {
    // Returns nothing to the caller, so a refused request leaves no trace. The y is a screen
    // pixel, not a unit.
    if (!known_placement(placement) || !(m_impl->started_types & kBanner)) return;
    m_impl->banners.show_view(y);
}

void LocalAdNetwork::request_permissions(PermissionListener* listener) {
    Impl& s = *m_impl;
    // The listener is looked up at delivery. If a second request replaces it before the first task
    // runs, the new listener hears the answers of both requests.
    s.permission_listener.set(listener);
    // The desktop grants what the network asks for.
    s.core.notify([&s] {
        s.permission_listener.emit(&PermissionListener::on_write_external_storage_answer, 0);
        s.permission_listener.emit(&PermissionListener::on_coarse_location_answer, 0);
    });
}

std::string LocalAdNetwork::accept_consent() { return m_impl->consent.answer(true); }
std::string LocalAdNetwork::reject_consent() { return m_impl->consent.answer(false); }
void LocalAdNetwork::kept_consent_changed() { m_impl->consent.adopt_kept_answer(); }

std::string LocalAdNetwork::close_ad() {
    Impl& s = *m_impl;
    // Checked before the slots so that the caller learns which operation would help; the dialog
    // needs an answer, not a close.
    if (s.core.screen == AdScreen::ConsentDialog) return "the consent dialog is on screen, not an ad: answer it";
    if (FullScreenAd* ad = s.on_screen()) return ad->close();
    return "no ad is on screen";
}

std::string LocalAdNetwork::watch_to_end() {
    Impl& s = *m_impl;
    // Asks for the video itself, so an interstitial on screen is refused here and not closed by
    // the shared path below.
    if (!s.video.on_screen()) return "no rewarded video is on screen";
    // Has to come before the close, which should find a video that has reached its end.
    s.video.play_out();
    return close_ad();
}

AdScreenModel LocalAdNetwork::screen_model() const {
    const Impl& s = *m_impl;
    AdScreenModel m;
    const Resolution r = s.core.resolution();
    m.screen_width = r.width;
    m.screen_height = r.height;
    m.screen = s.core.screen;
    m.consent_as_activity = s.consent.dialog_as_activity();
    m.consent_zone = s.core.options.zone;
    // With no full-screen ad up, the model keeps its defaults: 0 seconds left, no close button,
    // video not finished.
    if (const FullScreenAd* ad = s.on_screen()) {
        m.remaining_seconds = ad->remaining_seconds();
        m.can_close = ad->can_close();
        m.video_finished = ad->finished();
    }
    m.banner = s.banners.place();
    m.banner_rect = s.banners.banner_rect();
    m.banner_height = s.banners.banner_height();
    m.banner_view_shown = s.banners.view_shown();
    // `view_rect` computes a rectangle from the last y even for a hidden view, so it is copied
    // only while the view is shown.
    if (m.banner_view_shown) m.banner_view_rect = s.banners.view_rect();
    return m;
}

std::string LocalAdNetwork::consent_dialog_tc_string() const { return m_impl->consent.dialog_tc_string(); }

bool LocalAdNetwork::covers_app() const { return m_impl->core.screen != AdScreen::None; }

// A full-screen screen takes every point, whatever the coordinates; only without one do the banner
// rectangles decide.
bool LocalAdNetwork::covers_point(int x, int y) const { return covers_app() || m_impl->banners.covers_point(x, y); }

std::uint64_t LocalAdNetwork::screen_version() const { return m_impl->core.version(); }
const AdOptions& LocalAdNetwork::options() const { return m_impl->core.options; }
const std::vector<std::pair<Setting, bool>>& LocalAdNetwork::settings() const { return m_impl->settings; }
const std::vector<AdStart>& LocalAdNetwork::starts() const { return m_impl->starts; }
bool LocalAdNetwork::started() const { return !m_impl->starts.empty(); }

}  // namespace platform::local_ads
