#include "platform/local_ads/local_ad_network.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/local_ads/tcf_string.hpp"
#include "support/program.hpp"
#include "support/test_runtime.hpp"

namespace {

using namespace platform;
using namespace platform::local_ads;
using platform::local_ads::decode_tc_string;

// Every listener role at once; each event is kept as "TIME what" with TIME in game seconds.
class Recorder : public ConsentInfoListener,
                 public ConsentFormListener,
                 public BannerListener,
                 public InterstitialListener,
                 public RewardedVideoListener,
                 public PermissionListener {
public:
    explicit Recorder(engine::Runtime& rt) : m_rt(rt) {}
    std::vector<std::string> events;
    ConsentRecordPtr record;
    std::optional<ConsentFailure> failure;

    void on_consent_info_updated(ConsentRecordPtr c) override {
        record = c;
        add("info updated");
    }
    void on_consent_info_failed(const ConsentFailure* f) override {
        if (f) failure = *f;
        add(f ? "info failed " + std::to_string(f->code) : "info failed without failure");
    }
    void on_consent_form_loaded() override { add("form loaded"); }
    void on_consent_form_failed(const ConsentFailure& f) override {
        failure = f;
        add("form failed");
    }
    void on_consent_form_opened() override { add("form opened"); }
    void on_consent_form_closed(ConsentRecordPtr c) override {
        record = c;
        add(std::string("form closed ") + (c ? to_string(c->status()) : "no record"));
    }
    void on_banner_loaded(int height, bool precache) override {
        add("banner loaded " + std::to_string(height) + (precache ? " precache" : ""));
    }
    void on_banner_failed_to_load() override { add("banner failed to load"); }
    void on_banner_shown() override { add("banner shown"); }
    void on_banner_clicked() override { add("banner clicked"); }
    void on_banner_expired() override { add("banner expired"); }
    void on_interstitial_loaded(bool) override { add("interstitial loaded"); }
    void on_interstitial_failed_to_load() override { add("interstitial failed to load"); }
    void on_interstitial_show_failed() override { add("interstitial show failed"); }
    void on_interstitial_shown() override { add("interstitial shown"); }
    void on_interstitial_closed() override { add("interstitial closed"); }
    void on_interstitial_clicked() override { add("interstitial clicked"); }
    void on_interstitial_expired() override { add("interstitial expired"); }
    void on_rewarded_video_loaded(bool) override { add("video loaded"); }
    void on_rewarded_video_failed_to_load() override { add("video failed to load"); }
    void on_rewarded_video_show_failed() override { add("video show failed"); }
    void on_rewarded_video_shown() override { add("video shown"); }
    void on_rewarded_video_finished(double amount, const std::string& name) override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "video finished %.1f %s", amount, name.c_str());
        add(buf);
    }
    void on_rewarded_video_closed(bool finished) override {
        add(std::string("video closed ") + (finished ? "finished" : "early"));
    }
    void on_rewarded_video_clicked() override { add("video clicked"); }
    void on_rewarded_video_expired() override { add("video expired"); }
    void on_write_external_storage_answer(int r) override { add("storage " + std::to_string(r)); }
    void on_coarse_location_answer(int r) override { add("location " + std::to_string(r)); }

private:
    void add(const std::string& what) {
        EXPECT_TRUE(std::this_thread::get_id() == main_thread) << what << " off the main thread";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f ", m_rt.time());
        events.push_back(buf + what);
    }
    engine::Runtime& m_rt;
    std::thread::id main_thread = std::this_thread::get_id();
};

struct Fixture {
    testing_support::TestRuntime t;
    LocalAdNetwork net;
    Recorder rec;
    explicit Fixture(const std::string& ads) : net(t.queue, t.system, parse_ad_options(ads)), rec(t.rt) { t.set_ads(&net); }

    void start() {
        net.start("0123456789abcdef0123456789abcdef0123456789abcdef", kInterstitial | kBanner | kRewardedVideo, true);
        net.set_banner_listener(&rec);
        net.set_interstitial_listener(&rec);
        net.set_rewarded_video_listener(&rec);
    }
    void advance(double s) { t.advance(s); }
};

using Events = std::vector<std::string>;

// ---- consent ----

TEST(LocalAdNetwork, ConsentInformationPerZone) {
    struct Case {
        const char* ads;
        Tristate should_show;
        ConsentZone zone;
    };
    const Case cases[] = {
        {"consent=none", Tristate::False, ConsentZone::None},
        {"consent=gdpr", Tristate::True, ConsentZone::Gdpr},
        {"consent=ccpa", Tristate::True, ConsentZone::Ccpa},
        {"consent=unknown", Tristate::Unknown, ConsentZone::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ads);
        Fixture f(std::string(c.ads) + ",load-seconds=2");
        auto& cm = f.net.consent_manager();
        cm.request_consent_info("key", &f.rec);
        EXPECT_EQ(cm.should_show_consent_dialog(), Tristate::Unknown);  // nothing has arrived yet
        f.advance(1.9);
        EXPECT_TRUE(f.rec.events.empty());
        f.advance(0.1);
        EXPECT_EQ(f.rec.events, (Events{"2.00 info updated"}));
        ASSERT_TRUE(f.rec.record);
        EXPECT_EQ(f.rec.record->zone(), c.zone);
        EXPECT_EQ(cm.should_show_consent_dialog(), c.should_show);
        EXPECT_EQ(cm.consent_zone(), c.zone);
        EXPECT_EQ(cm.consent(), f.rec.record);
    }
}

TEST(LocalAdNetwork, ConsentInformationFailures) {
    Fixture code2("consent-request=fail:2");
    code2.net.consent_manager().request_consent_info("key", &code2.rec);
    code2.advance(1);
    EXPECT_EQ(code2.rec.events, (Events{"1.00 info failed 2"}));
    ASSERT_TRUE(code2.rec.failure);
    EXPECT_FALSE(code2.rec.failure->reason.empty());
    EXPECT_FALSE(code2.net.consent_manager().consent());

    Fixture empty("consent-request=fail-empty");
    empty.net.consent_manager().request_consent_info("key", &empty.rec);
    empty.advance(1);
    EXPECT_EQ(empty.rec.events, (Events{"1.00 info failed without failure"}));
}

TEST(LocalAdNetwork, ConsentFormAnsweredOnScreen) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        Fixture f("consent=gdpr,load-seconds=0.5");
        auto& cm = f.net.consent_manager();
        cm.request_consent_info("key", &f.rec);
        f.advance(0.5);
        auto form = cm.build_form(&f.rec);
        ASSERT_TRUE(form);
        form->load();
        EXPECT_FALSE(form->is_loaded());
        f.advance(0.5);
        EXPECT_TRUE(form->is_loaded());
        form->show_as_dialog();
        EXPECT_TRUE(f.net.covers_app());
        EXPECT_EQ(f.net.screen_model().screen, AdScreen::ConsentDialog);
        EXPECT_FALSE(f.net.screen_model().consent_as_activity);
        EXPECT_NE(f.net.close_ad(), "");  // an answer is wanted, not a close
        f.advance(10);                     // nothing answers by itself
        EXPECT_TRUE(f.net.covers_app());
        // While it is up, the dialog's string discloses legitimate interests and no consent.
        const auto shown = decode_tc_string(f.net.consent_dialog_tc_string());
        ASSERT_TRUE(shown) << f.net.consent_dialog_tc_string();
        EXPECT_TRUE(shown->purposes_consent.empty());
        EXPECT_TRUE(shown->vendor_consents.empty());
        EXPECT_FALSE(shown->purposes_li_transparency.empty());
        EXPECT_EQ(shown->vendor_legitimate_interests, shown->disclosed_vendors);
        EXPECT_EQ(accept ? f.net.accept_consent() : f.net.reject_consent(), "");
        EXPECT_FALSE(f.net.covers_app());
        EXPECT_EQ(f.net.consent_dialog_tc_string(), "");
        f.t.step();
        const std::string status = accept ? "PERSONALIZED" : "NON_PERSONALIZED";
        EXPECT_EQ(f.rec.events, (Events{"0.50 info updated", "1.00 form loaded", "1.02 form opened",
                                        "11.02 form closed " + status}));
        ASSERT_TRUE(f.rec.record);
        EXPECT_EQ(f.rec.record->zone(), ConsentZone::Gdpr);
        EXPECT_EQ(cm.consent_status(), f.rec.record->status());
        EXPECT_EQ(cm.should_show_consent_dialog(), Tristate::False);
        EXPECT_NE(f.net.accept_consent(), "");  // the dialog is gone
    }
}

// Two runs sharing one private storage (two tabs of the page): an answer the other kept becomes
// this one's when it is told of it, and a dialog on screen closes with it; an answer kept under
// other terms (another zone) changes nothing here.
TEST(LocalAdNetwork, AnAnswerKeptByAnotherRunIsTakenUp) {
    struct Case {
        const char* other_zone;
        bool other_accepts;
        bool taken_up;
    };
    const Case cases[] = {{"gdpr", true, true}, {"gdpr", false, true}, {"ccpa", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.other_zone) + (c.other_accepts ? " accepted" : " rejected"));
        Fixture f("consent=gdpr,load-seconds=0.5");
        LocalAdNetwork other(f.t.queue, f.t.system, parse_ad_options(std::string("consent=") + c.other_zone + ",load-seconds=0.5"));
        Recorder other_rec(f.t.rt);
        for (auto* net : {&f.net, &other}) net->consent_manager().request_consent_info("key", net == &other ? &other_rec : &f.rec);
        f.advance(0.5);
        auto form = f.net.consent_manager().build_form(&f.rec);
        auto other_form = other.consent_manager().build_form(&other_rec);
        form->load();
        other_form->load();
        f.advance(0.5);
        form->show_as_dialog();
        other_form->show_as_dialog();
        f.net.kept_consent_changed();  // nothing kept yet: nothing changes
        EXPECT_TRUE(f.net.covers_app());
        ASSERT_EQ(c.other_accepts ? other.accept_consent() : other.reject_consent(), "");
        f.net.kept_consent_changed();
        f.t.step();
        const std::string status = c.other_accepts ? "PERSONALIZED" : "NON_PERSONALIZED";
        EXPECT_EQ(f.net.covers_app(), !c.taken_up);
        if (c.taken_up) {
            EXPECT_EQ(f.rec.events.back(), "1.02 form closed " + status);
            EXPECT_EQ(f.net.consent_manager().consent_status(), c.other_accepts ? ConsentStatus::Personalized
                                                                                : ConsentStatus::NonPersonalized);
            EXPECT_NE(f.net.accept_consent(), "") << "the dialog is gone";
        } else {
            EXPECT_EQ(f.rec.events.back(), "1.02 form opened");
            EXPECT_EQ(f.net.accept_consent(), "");
        }
    }
}

TEST(LocalAdNetwork, ConsentFormFailures) {
    Fixture f("consent=gdpr,form=fail");
    auto form = f.net.consent_manager().build_form(&f.rec);
    form->show_as_activity();  // not loaded yet
    f.t.step();
    form->load();
    f.advance(1);
    EXPECT_EQ(f.rec.events, (Events{"0.02 form failed", "1.02 form failed"}));
    EXPECT_FALSE(form->is_loaded());
    EXPECT_FALSE(f.net.covers_app());
}

TEST(LocalAdNetwork, ConsentStringDecodes) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        Fixture f("consent=gdpr,load-seconds=0");
        f.t.system.language = "fr-FR";
        auto& cm = f.net.consent_manager();
        cm.set_custom_vendor({"Test vendor", "com.example.vendor", "https://example.com/policy", {100}, {400}, {700}});
        auto form = cm.build_form(&f.rec);
        form->load();
        f.t.step();
        form->show_as_dialog();
        accept ? f.net.accept_consent() : f.net.reject_consent();
        f.t.step();
        ASSERT_TRUE(f.rec.record);
        const std::string s = f.rec.record->iab_consent_string();
        EXPECT_EQ(s.find('='), std::string::npos) << s;
        const auto decoded = decode_tc_string(s);
        ASSERT_TRUE(decoded) << "not a TC string of version 2: " << s;
        const auto& d = *decoded;
        EXPECT_GE(d.policy_version, 4);
        EXPECT_TRUE(d.service_specific);
        EXPECT_EQ(d.created, d.last_updated);
        EXPECT_EQ(d.created % 864000, 0) << "not midnight UTC";
        const auto now_ds = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count() * 10;
        EXPECT_LE(d.created, now_ds);
        EXPECT_GT(d.created, now_ds - 864000);
        EXPECT_EQ(d.consent_language, "FR");
        EXPECT_EQ(d.publisher_cc, "AA");
        EXPECT_GT(d.cmp_id, 0);
        EXPECT_GT(d.vendor_list_version, 0);
        EXPECT_FALSE(d.disclosed_vendors.empty()) << "the disclosed-vendors segment";
        if (accept) {
            EXPECT_EQ(d.purposes_consent, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
            for (int p : d.purposes_li_transparency) EXPECT_TRUE(p == 2 || p >= 7) << "legitimate interest for purpose " << p;
            EXPECT_EQ(d.vendor_consents, d.disclosed_vendors);
            EXPECT_EQ(f.rec.record->has_consent_for_vendor("com.example.vendor"), Tristate::True);
        } else {
            EXPECT_TRUE(d.purposes_consent.empty());
            EXPECT_TRUE(d.purposes_li_transparency.empty());
            EXPECT_TRUE(d.vendor_consents.empty());
            EXPECT_EQ(f.rec.record->has_consent_for_vendor("com.example.vendor"), Tristate::False);
        }
        EXPECT_EQ(f.rec.record->has_consent_for_vendor("com.example.other"), Tristate::Unknown);
    }
}

// The IAB's reference library reads the strings the way our own reader does, and accepts them.
TEST(LocalAdNetwork, ConsentStringsPassTheReferenceDecoder) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        Fixture f("consent=gdpr,load-seconds=0");
        auto form = f.net.consent_manager().build_form(&f.rec);
        form->load();
        f.t.step();
        form->show_as_dialog();
        accept ? f.net.accept_consent() : f.net.reject_consent();
        f.t.step();
        ASSERT_TRUE(f.rec.record);
        const std::string s = f.rec.record->iab_consent_string();
        const auto decoded = decode_tc_string(s);
        ASSERT_TRUE(decoded) << s;
        const auto& ours = *decoded;
        testing_support::TempHome home;
        const auto r = testing_support::run_program(
            "node", home, {std::string(PACKDECK_SOURCE_DIR) + "/tools/tcf_decode/decode.js", s});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const auto ref = nlohmann::json::parse(r.output);
        EXPECT_EQ(ref["cmpId"], ours.cmp_id);
        EXPECT_GE(ours.cmp_id, 2);
        EXPECT_EQ(ref["version"], 2);
        EXPECT_EQ(ref["policyVersion"], ours.policy_version);
        EXPECT_EQ(ref["vendorListVersion"], ours.vendor_list_version);
        EXPECT_EQ(ref["consentLanguage"], ours.consent_language);
        EXPECT_EQ(ref["isServiceSpecific"], true);
        EXPECT_EQ(ref["created"].get<std::int64_t>(), ours.created * 100) << "deciseconds against milliseconds";
        EXPECT_EQ(ref["purposeConsents"].get<std::vector<int>>(), ours.purposes_consent);
        EXPECT_EQ(ref["purposeLegitimateInterests"].get<std::vector<int>>(), ours.purposes_li_transparency);
        EXPECT_EQ(ref["specialFeatureOptins"].get<std::vector<int>>(), ours.special_feature_opt_ins);
        EXPECT_EQ(ref["vendorConsents"].get<std::vector<int>>(), ours.vendor_consents);
        EXPECT_EQ(ref["vendorLegitimateInterests"].get<std::vector<int>>(), ours.vendor_legitimate_interests);
        EXPECT_EQ(ref["vendorsDisclosed"].get<std::vector<int>>(), ours.disclosed_vendors);
    }
    // The reference refuses what it should: CMP id 1 is no valid id.
    platform::local_ads::TcfFields old;
    old.created = old.last_updated = platform::local_ads::day_deciseconds(1700000000);
    old.cmp_id = 1;
    old.vendor_list_version = 120;
    testing_support::TempHome home;
    const auto r = testing_support::run_program(
        "node", home,
        {std::string(PACKDECK_SOURCE_DIR) + "/tools/tcf_decode/decode.js", platform::local_ads::encode_tc_string(old)});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("cmpId"), std::string::npos) << r.output;
}

// The decoder reads a string published with the format's documentation the way its fields say,
// range-encoded vendors too.
TEST(LocalAdNetwork, DecoderReadsAPublishedString) {
    const auto d = decode_tc_string("CQSbk4AQSbk4ANwAAAENAwCgAAAAAAAAAAYgACPAAAAA.IDKQA4AAgAKAGQAygAAA");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->created, 17489088000);  // 2025-06-03 00:00 UTC, the day it was published
    EXPECT_EQ(d->last_updated, d->created);
    EXPECT_EQ(d->cmp_id, 880);
    EXPECT_EQ(d->consent_language, "EN");
    EXPECT_EQ(d->publisher_cc, "DE");
    EXPECT_TRUE(d->service_specific);
    EXPECT_EQ(d->disclosed_vendors, (std::vector<int>{1, 2, 3, 4, 5, 100, 404}));
}

// ---- settings, start ----

TEST(LocalAdNetwork, SettingsAndStartsRecordedWithoutTheKey) {
    Fixture f("");
    f.net.set(Setting::TestMode, true);
    f.net.set(Setting::LocationPermissionCheck, false);
    f.start();
    ASSERT_EQ(f.net.settings().size(), 2u);
    EXPECT_EQ(f.net.settings()[0], std::make_pair(Setting::TestMode, true));
    EXPECT_EQ(f.net.settings()[1], std::make_pair(Setting::LocationPermissionCheck, false));
    ASSERT_EQ(f.net.starts().size(), 1u);
    EXPECT_EQ(f.net.starts()[0].ad_types, unsigned(kInterstitial | kBanner | kRewardedVideo));
    EXPECT_EQ(f.net.starts()[0].consent_flag, true);
    EXPECT_TRUE(f.net.starts()[0].key_given);
    for (const auto& line : f.t.messages()) EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
}

TEST(LocalAdNetwork, NothingLoadsBeforeTheStart) {
    Fixture f("");
    f.net.set_interstitial_listener(&f.rec);
    f.net.cache(kInterstitial);
    f.t.step();
    EXPECT_EQ(f.rec.events, (Events{"0.02 interstitial failed to load"}));
    EXPECT_FALSE(f.net.can_show(kInterstitial, "default"));
}

// ---- interstitials ----

TEST(LocalAdNetwork, InterstitialPerFill) {
    struct Case {
        const char* ads;
        Events events;
    };
    const Case cases[] = {
        {"interstitial=fill", {"2.00 interstitial loaded", "3.02 interstitial shown", "4.03 interstitial closed"}},
        {"interstitial=nofill", {"2.00 interstitial failed to load"}},
        {"interstitial=showfail", {"2.00 interstitial loaded", "3.02 interstitial show failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ads);
        Fixture f(std::string(c.ads) + ",load-seconds=2");
        f.start();
        f.net.cache(kInterstitial);
        f.net.cache(kInterstitial);  // one load in flight at a time
        f.advance(2);
        const bool filled = f.net.is_loaded(kInterstitial);
        EXPECT_EQ(f.net.can_show(kInterstitial, "default"), filled);
        EXPECT_FALSE(f.net.can_show(kInterstitial, "nowhere"));
        f.advance(1);
        const bool shown = f.net.show(kInterstitial, "default");
        EXPECT_EQ(shown, std::string(c.ads) == "interstitial=fill");
        EXPECT_EQ(f.net.covers_app(), shown);
        EXPECT_FALSE(f.net.is_loaded(kInterstitial));  // shown once
        f.t.step();
        f.advance(1);
        if (shown) EXPECT_EQ(f.net.close_ad(), "");
        else EXPECT_EQ(f.net.close_ad(), "no ad is on screen");
        f.t.step();
        EXPECT_FALSE(f.net.covers_app());
        EXPECT_EQ(f.rec.events, c.events);
    }
}

// The screens that count down: each shows the seconds left and ends its own way once they are
// gone (an interstitial offers its close button; a video watched to its end pays its reward).
TEST(LocalAdNetwork, ACountdownShowsTheSecondsLeftAndEndsItsScreen) {
    struct Case {
        const char* name;
        const char* ads;
        AdType kind;
        const char* placement;
        AdScreen screen;
        double after;      // seconds after the show
        double remaining;  // what the screen then counts
        bool can_close;    // whether it may be closed by then
        std::function<void(Fixture&)> end;  // ends it and checks what that left
    };
    const Case cases[] = {
        {"interstitial", "load-seconds=0,interstitial-seconds=3", kInterstitial, "default", AdScreen::Interstitial,
         1, 2.0, false,
         [](Fixture& f) {
             EXPECT_NE(f.net.close_ad().find("close button"), std::string::npos);
             f.advance(2);
             EXPECT_TRUE(f.net.screen_model().can_close);
             EXPECT_EQ(f.net.close_ad(), "");
         }},
        {"rewarded video", "video-seconds=8,load-seconds=0", kRewardedVideo, "rewardPlacement",
         AdScreen::RewardedVideo, 3, 5.0, true,
         [](Fixture& f) {
             EXPECT_EQ(f.net.watch_to_end(), "");
             f.t.step();
             EXPECT_EQ(f.rec.events, (Events{"0.02 video loaded", "0.03 video shown", "3.03 video finished 1.0 reward",
                                             "3.03 video closed finished"}));
             EXPECT_EQ(f.net.watch_to_end(), "no rewarded video is on screen");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.ads);
        f.start();
        f.net.cache(c.kind);
        f.t.step();
        ASSERT_TRUE(f.net.show(c.kind, c.placement));
        f.advance(c.after);
        const auto m = f.net.screen_model();
        EXPECT_EQ(m.screen, c.screen);
        EXPECT_EQ(m.can_close, c.can_close);
        EXPECT_NEAR(m.remaining_seconds, c.remaining, 1e-6);
        c.end(f);
        f.t.step();
        EXPECT_FALSE(f.net.covers_app());
    }
}

// ---- rewarded videos ----

TEST(LocalAdNetwork, RewardedVideoWatchedOrClosedEarly) {
    struct Case {
        const char* name;
        double close_after;  // seconds after the show
        bool in_the_frame;   // the close comes in the next frame, before that frame's timers
        Events events;
    };
    const Case cases[] = {
        {"watched", 5.5, false,
         {"1.00 video loaded", "1.02 video shown", "6.00 video finished 1.0 reward", "6.52 video closed finished"}},
        {"closed at the end", 299 / 60.0, true,
         {"1.00 video loaded", "1.02 video shown", "6.02 video finished 1.0 reward", "6.02 video closed finished"}},
        {"closed early", 2, false, {"1.00 video loaded", "1.02 video shown", "3.02 video closed early"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f("video-seconds=5");
        f.start();
        f.net.cache(kRewardedVideo);
        f.advance(1);
        ASSERT_TRUE(f.net.can_show(kRewardedVideo, "rewardPlacement"));
        ASSERT_TRUE(f.net.show(kRewardedVideo, "rewardPlacement"));
        EXPECT_FALSE(f.net.can_show(kRewardedVideo, "rewardPlacement"));
        f.advance(c.close_after);
        EXPECT_TRUE(f.net.screen_model().can_close);
        if (c.in_the_frame) f.t.rt.post([&] { EXPECT_EQ(f.net.close_ad(), ""); });
        else EXPECT_EQ(f.net.close_ad(), "");
        f.advance(10);  // a video closed early never finishes later
        EXPECT_EQ(f.rec.events, c.events);
    }
}

TEST(LocalAdNetwork, RewardedVideoFillSettings) {
    Fixture nofill("rewarded=nofill");
    nofill.start();
    nofill.net.cache(kRewardedVideo);
    nofill.advance(1);
    EXPECT_FALSE(nofill.net.show(kRewardedVideo, "rewardPlacement"));
    Fixture showfail("rewarded=showfail");
    showfail.start();
    showfail.net.cache(kRewardedVideo);
    showfail.advance(1);
    EXPECT_FALSE(showfail.net.show(kRewardedVideo, "rewardPlacement"));
    showfail.t.step();
    EXPECT_EQ(nofill.rec.events, (Events{"1.00 video failed to load"}));
    EXPECT_EQ(showfail.rec.events, (Events{"1.00 video loaded", "1.02 video show failed"}));
    EXPECT_FALSE(showfail.net.covers_app());
}

// ---- banners ----

TEST(LocalAdNetwork, BannerLoadsOnShowAndMoves) {
    Fixture f("");
    f.start();
    EXPECT_TRUE(f.net.show(kBanner, "default"));
    EXPECT_EQ(f.net.screen_model().banner, BannerPlace::Hidden);
    f.advance(1);
    auto m = f.net.screen_model();
    EXPECT_EQ(m.banner, BannerPlace::Bottom);
    EXPECT_EQ(m.banner_rect, (AdRect{0, 1770, 1080, 150}));
    EXPECT_FALSE(f.net.covers_app());
    EXPECT_TRUE(f.net.covers_point(540, 1900));
    EXPECT_FALSE(f.net.covers_point(540, 1700));

    f.net.show(kBannerLeft, "default");
    EXPECT_EQ(f.net.screen_model().banner, BannerPlace::Left);
    EXPECT_EQ(f.net.screen_model().banner_rect.x, 0);
    f.net.show(kBannerRight, "default");
    EXPECT_EQ(f.net.screen_model().banner_rect.x + f.net.screen_model().banner_rect.w, 1080);

    f.net.show_banner_view(1728, "default");
    m = f.net.screen_model();
    EXPECT_TRUE(m.banner_view_shown);
    EXPECT_EQ(m.banner_view_rect, (AdRect{60, 1728, 960, 150}));
    f.net.hide(kBannerView);
    EXPECT_FALSE(f.net.screen_model().banner_view_shown);
    f.net.hide(kBanner);
    EXPECT_EQ(f.net.screen_model().banner, BannerPlace::Hidden);
    f.t.step();
    EXPECT_EQ(f.rec.events,
              (Events{"1.00 banner loaded 150", "1.02 banner shown", "1.02 banner shown", "1.02 banner shown",
                      "1.02 banner shown"}));
}

TEST(LocalAdNetwork, BannerNoFillAndDestroy) {
    Fixture f("banner=nofill");
    f.start();
    f.net.show(kBanner, "default");
    f.advance(1);
    EXPECT_EQ(f.rec.events, (Events{"1.00 banner failed to load"}));
    EXPECT_EQ(f.net.screen_model().banner, BannerPlace::Hidden);

    Fixture d("");
    d.start();
    d.net.show(kBanner, "default");
    d.net.destroy(kBanner);  // before it loaded: the load is void
    d.advance(2);
    EXPECT_TRUE(d.rec.events.empty());
    EXPECT_EQ(d.net.screen_model().banner, BannerPlace::Hidden);
}

// ---- listeners ----

TEST(LocalAdNetwork, PermissionsAreAnswered) {
    Fixture f("");
    f.net.request_permissions(&f.rec);
    f.t.step();
    EXPECT_EQ(f.rec.events, (Events{"0.02 storage 0", "0.02 location 0"}));
}

TEST(LocalAdNetwork, ForgottenListenerHearsNothing) {
    Fixture f("consent=gdpr");
    auto rec = std::make_unique<Recorder>(f.t.rt);
    f.net.start("key", kInterstitial | kBanner | kRewardedVideo, true);
    f.net.set_interstitial_listener(rec.get());
    f.net.consent_manager().request_consent_info("key", rec.get());
    auto form = f.net.consent_manager().build_form(rec.get());
    form->load();
    f.net.cache(kInterstitial);
    f.net.request_permissions(rec.get());
    rec->stop_listening();
    rec.reset();  // events still in flight must not reach it
    f.advance(2);
    EXPECT_TRUE(form->is_loaded());
}

TEST(LocalAdNetwork, EventsAfterTheNetworkIsGoneAreDropped) {
    testing_support::TestRuntime t;
    Recorder rec(t.rt);
    {
        LocalAdNetwork net(t.queue, t.system, parse_ad_options(""));
        net.consent_manager().request_consent_info("key", &rec);
    }
    t.advance(2);
    EXPECT_TRUE(rec.events.empty());
}

}  // namespace
