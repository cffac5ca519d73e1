#pragma once
// A runtime for unit tests: virtual clock at 60 frames a second, a memory log, and recording
// doubles for the platform. Resets the app's process-wide state on construction.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_loader.hpp"
#include "platform/assets.hpp"
#include "platform/java_stand_in/java_stand_in.hpp"
#include "platform/gallery.hpp"
#include "platform/system.hpp"
#include "support/fake_ad_network.hpp"

namespace testing_support {

class FakeSystem : public platform::System {
public:
    std::string language = "en-US";
    std::string platform = "android";
    std::string app_id = "com.example.app";
    std::string data_dir = "/tmp";
    std::string assets_dir = "/assets";
    platform::Resolution resolution;
    std::vector<std::string> urls;

    std::string system_language() const override { return language; }
    std::string platform_name() const override { return platform; }
    std::string application_id() const override { return app_id; }
    std::string persistent_data_dir() const override { return data_dir; }
    std::string assets_location() const override { return assets_dir; }
    platform::Resolution screen_resolution() const override { return resolution; }
    void open_url(const std::string& url) override { urls.push_back(url); }

    // Notices as the device shows them: a newer one takes the place of one still up.
    struct Notice {
        std::string text;
        double from, until;  // game time
    };
    std::vector<Notice> notices;
    std::function<double()> now;  // the game clock, set by the TestRuntime
    void show_notice(const std::string& text, double seconds) override {
        const double t = now ? now() : 0;
        notices.push_back({text, t, t + seconds});
    }
    // The notice up now; "" when none is.
    std::string notice() const {
        const double t = now ? now() : 0;
        return !notices.empty() && t >= notices.back().from && t < notices.back().until ? notices.back().text : "";
    }
};

// In-memory packaged assets; a request completes in the next frame through the queue.
class FakeAssets : public platform::Assets {
public:
    explicit FakeAssets(platform::MainThread& main_thread) : m_main_thread(main_thread) {}
    std::map<std::string, std::vector<std::uint8_t>> files;  // location -> bytes
    std::vector<std::string> requested;
    std::vector<std::weak_ptr<platform::AssetRequest>> issued;
    // While set, requests wait, as on a slow card, until release() lets them complete.
    bool hold = false;
    void release();

    std::shared_ptr<platform::AssetRequest> get(const std::string& location) override;
    std::shared_ptr<platform::AssetRequest> copy_to_file(const std::string& location,
                                                         const std::string& target) override;
    // fetch() is done at once, as where the assets are at hand, unless `fetch_slowly`: then each
    // fetch waits in `fetches` for the test to tell its bytes and end it, as a slow network does.
    bool fetch_slowly = false;
    std::vector<std::pair<std::string, std::shared_ptr<platform::AssetRequest>>> fetches;
    std::shared_ptr<platform::AssetRequest> fetch(const std::string& location) override {
        if (!fetch_slowly) return platform::Assets::fetch(location);
        fetches.emplace_back(location, std::make_shared<platform::AssetRequest>());
        return fetches.back().second;
    }

private:
    void finish(std::function<void()> completion);
    platform::MainThread& m_main_thread;
    std::vector<std::function<void()>> m_held;
};

class RecordingGallery : public platform::Gallery {
public:
    struct Save {
        std::vector<std::uint8_t> bytes;
        std::string album, file_name;
    };
    std::vector<Save> saves;
    bool refuse = false;  // every save fails, as on a full or read-only card
    bool save_image(const std::vector<std::uint8_t>& bytes, const std::string& album,
                    const std::string& file_name) override {
        if (refuse) return false;
        saves.push_back({bytes, album, file_name});
        return true;
    }
};

class TestRuntime {
public:
    TestRuntime();
    ~TestRuntime();

    engine::VirtualClock clock;
    engine::MainQueue queue;
    FakeSystem system;
    FakeAdNetwork ad_network;  // not in use until use_fake_ads()
    FakeAssets assets{queue};
    platform::java_stand_in::JavaStandIn java;
    RecordingGallery gallery;
    engine::Runtime rt;
    std::shared_ptr<engine::MemorySink> log;

    // Puts another ad network in place (null: none).
    void set_ads(platform::AdNetwork* ads) { rt.replace_ads(ads); }
    // Puts the recording ad network in place (the runtime starts with no ad network).
    FakeAdNetwork& use_fake_ads() {
        set_ads(&ad_network);
        return ad_network;
    }

    void step(int frames = 1);
    void advance(double seconds);  // whole frames at 60 a second
    // A scene built in code: an active root "Canvas" of the reference canvas size.
    engine::Node& make_scene();
    engine::Node& load_scene_json(const std::string& json_text);
    bool logged(const std::string& text) const { return log->contains(text); }
    std::vector<std::string> messages() const { return log->messages(); }

private:
    std::string m_data_dir;  // made for this runtime, removed with it
};

}  // namespace testing_support
