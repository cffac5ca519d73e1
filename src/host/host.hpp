#pragma once
// The desktop device: profile, scenes, runtime and every backend, for the window and for
// headless script runs alike.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/options.hpp"
#include "host/screen_scroll.hpp"
#include "platform/hand_off.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "platform/assets.hpp"
#include "platform/gallery.hpp"
#include "platform/java_stand_in/java_stand_in.hpp"
#include "platform/local_ads/local_ad_network.hpp"
#include "platform/posix/basic_system.hpp"

namespace platform::desktop {
class JvmDevice;
}

namespace automation {

class Accessibility;

// The app cannot start: bad profile, scene, option. Exit status 2.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// When the scenes of the list besides the first are built once to check them: at start, or by
// the caller (the window, while the display opens) through check_scenes before anything draws.
enum class SceneCheck { at_start, by_caller };

class Host {
public:
    explicit Host(Options options, SceneCheck check = SceneCheck::at_start);
    ~Host();
    // Builds every scene of the list once (the first is built already), so a design with a bad
    // scene ends the start with the file and key named, instead of the splash waiting for a scene
    // that never loads. Throws StartupError. Once: later calls do nothing.
    void check_scenes();

    const Options& options() const { return m_options; }
    engine::Runtime& runtime() { return *m_runtime; }
    const engine::Runtime& runtime() const { return *m_runtime; }
    engine::MemorySink& log() { return *m_log; }
    platform::posix::BasicSystem& system() { return *m_system; }
    platform::java_stand_in::JavaStandIn& java() { return m_java; }
    // The folder of the gallery's albums, where a saved picture can be read back; "" where
    // pictures leave the device instead (a browser's share sheet or downloads).
    const std::string& gallery_dir() const { return m_gallery_dir; }
    const std::string& application_id() const { return m_application_id; }

    // One frame; with a virtual clock (headless or scripted runs) 1/60 s of game time first.
    void step_frame();
    // Runs after every stepped frame (the window draws and takes its events here).
    std::function<void()> on_frame;
    // On a screen that shows only part of the canvas, scrolls the least that shows the node,
    // clear of the banner (what a user does before pressing it).
    void scroll_to(engine::Node& node);
    // A tap on a button as a user makes it (scrolled to first): by the window's pointer when
    // set, else straight to the runtime's input.
    void tap(engine::Node& button);
    std::function<void(engine::Node&)> tap_driver;
    // A drag on a node (dy up), likewise by the window's pointer when set.
    void drag(engine::Node& node, float dx, float dy);
    std::function<void(engine::Node&, float, float)> drag_driver;
    double frame_seconds() const { return 1.0 / 60.0; }
    bool headless() const { return m_options.headless; }
    // Only a window the user drives (or a test that asks for it) starts the user's programs; a
    // scripted or headless run records what it would have opened (expect url / expect opened).
    bool launches_programs() const { return !m_options.headless && (m_options.script.empty() || m_options.launch_programs); }

    // What the content opener and the share chooser were asked for, in order.
    const std::vector<std::string>& opened_files() const { return m_opened; }
    const std::vector<std::string>& shared_texts() const { return m_shared; }
    // What the device says of the next files handed to the content opener, as a script sets it:
    // the script then stands in for the phone, and no opener program runs. Unset, a headless run
    // answers that the game took the file and a window asks the desktop's opener.
    void set_opener_answer(platform::HandOff answer) { m_opener_answer = answer; }

    // The local ad network: its screens, for the window to draw and the user to answer.
    platform::local_ads::LocalAdNetwork& ad_network() { return *m_ads; }

    // The desktop's short notice over the app ("" when none is up): after a share, after a save.
    std::string notice() const;
    void show_notice(const std::string& text, double seconds);
    // The clipboard's answer to a shared text: the notice says whether the link was copied.
    void text_copied(bool copied);
    double notice_until() const { return m_notice.until; }
    static constexpr double kNoticeSeconds = 2.5;

    // True while a screen of the ad network covers the app (taps do not reach the app).
    bool app_covered() const;
    // The device's back key, from the window, the page and scripts. While an ad covers the app
    // the press is the ad's, as on the phone: it closes the ad once its close button is offered,
    // else nothing; the app under it never sees it.
    void back_key(bool down);
    // True when something of the ad network (a screen, a banner) takes a tap at this point of
    // the reference canvas.
    bool covered_at(engine::Vec2 canvas_point) const;

    // What a screen reader and the keyboard find on screen, and the keyboard's focus.
    Accessibility& accessibility() { return *m_accessibility; }

    // Folders where the screens' image names are looked up: the packaged assets, then the
    // scene files' folder.
    std::vector<std::string> image_dirs() const;

private:
    bool m_scenes_checked = false;
    std::vector<std::string> m_scene_list;  // as the options named them, for check_scenes
    // The backend's own services, made by each shell's part of the host (host_desktop.cpp,
    // host_web.cpp): the system, the packaged assets and the gallery.
    void start_backends(platform::posix::SystemSettings settings);
    platform::Java& start_java();
    void content_opened(const std::string& path);
    void text_shared(const std::string& text, const std::string& title);
    // The device's own part of a share: it copied the text or could not (a notice says which),
    // or its share sheet took it, or the answer comes later (text_copied).
    enum class TextHandOff { Copied, NotCopied, ShareSheet, Later };
    TextHandOff hand_text_to_device(const std::string& text, const std::string& title);

    Options m_options;
    std::string m_application_id;
    std::shared_ptr<engine::MemorySink> m_log;
    std::shared_ptr<engine::LogSink> m_output_sink;
    std::unique_ptr<engine::Clock> m_clock;
    engine::VirtualClock* m_virtual_clock = nullptr;
    engine::MainQueue m_queue;  // made first, gone last: the backends post to it
    std::unique_ptr<engine::Runtime> m_runtime;
    std::unique_ptr<platform::posix::BasicSystem> m_system;
    std::unique_ptr<platform::Assets> m_assets;
    std::unique_ptr<platform::local_ads::LocalAdNetwork> m_ads;  // outlives the runtime's scene
    platform::java_stand_in::JavaStandIn m_java;
    // With --java jvm: the desktop device's Java side and the bridge over JNI (shared only so
    // that the device's own file, host_desktop.cpp, is the one that knows the VM's types).
    std::shared_ptr<platform::desktop::JvmDevice> m_jvm_device;
    std::shared_ptr<platform::Java> m_jni;
    std::unique_ptr<platform::Gallery> m_gallery;
    std::string m_gallery_dir;
    std::vector<std::string> m_opened, m_shared;
    std::optional<platform::HandOff> m_opener_answer;
    // Lets a thread end its work in flight, with a task for the main thread, while the host
    // lives: opener programs that exit after the host is gone post nothing.
    struct Mailbox {
        std::mutex mutex;
        engine::MainQueue* queue = nullptr;
        void finish(std::function<void()> task) {
            std::lock_guard lock(mutex);
            if (!queue) return;
            if (task) queue->post(std::move(task));
            queue->end_io();
        }
    };
    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<Accessibility> m_accessibility;
    ScreenScroll m_screen_scroll;
    struct Notice {
        std::string text;
        double until = 0;  // game time
    } m_notice;
};

}  // namespace automation
