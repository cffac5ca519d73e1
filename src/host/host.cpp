#include "host/host.hpp"

#include "host/accessibility.hpp"
#include "host/device_screens.hpp"
#include "host/device_texts.hpp"

#include "engine/changes.hpp"
#include <filesystem>
#include <set>

#include "engine/scene_loader.hpp"
#include "host/bundled_product.hpp"
#include "platform/posix/posix_io.hpp"
#include "platform/hand_off.hpp"
#include "profile/app_profile.hpp"
#include "profile/strings.hpp"

namespace automation {

Host::Host(Options options, SceneCheck check) : m_options(std::move(options)), m_accessibility(std::make_unique<Accessibility>(*this)) {
    platform::local_ads::AdOptions ad_options;
    try {
        ad_options = platform::local_ads::parse_ad_options(m_options.ads);
    } catch (const platform::local_ads::AdOptionsError& e) {
        throw StartupError(e.what());
    }
    try {
        m_application_id = profile::load_profile(m_options.profile);
    } catch (const profile::ProfileError& e) {
        throw StartupError("profile " + m_options.profile + ": " + e.what());
    }
    try {
        profile::set_strings(profile::StringTable::load(m_options.strings));
        profile::set_text_variant(m_options.text_variant);
    } catch (const profile::ProfileError& e) {
        throw StartupError(m_options.strings + ": " + e.what());
    }

    m_log = std::make_shared<engine::MemorySink>();
    engine::clear_log_sinks();
    engine::add_log_sink(m_log);
    try {
        if (!m_options.log_file.empty()) m_output_sink = std::make_shared<engine::FileSink>(m_options.log_file);
        else m_output_sink = std::make_shared<engine::StderrSink>();
    } catch (const std::exception& e) {
        throw StartupError(e.what());
    }
    engine::add_log_sink(m_output_sink);

    // Scripted runs keep game time on a virtual clock even in a window, so they are exact.
    if (m_options.headless || !m_options.script.empty()) {
        auto vc = std::make_unique<engine::VirtualClock>(1.0 / 60.0);
        m_virtual_clock = vc.get();
        m_clock = std::move(vc);
    } else {
        m_clock = std::make_unique<engine::RealClock>(m_options.time_scale);
    }
    m_queue.set_wait_for_io(m_virtual_clock != nullptr);

    platform::posix::SystemSettings settings;
    settings.language = m_options.lang_given ? m_options.lang : platform::posix::language_from_environment();
    settings.platform = m_options.platform;
    settings.application_id = m_application_id;
    settings.data_dir = m_options.data_dir;
    settings.assets_dir = m_options.assets;
    settings.reduce_motion = m_options.reduce_motion;
    settings.launch_programs = launches_programs();
    settings.on_notice = [this](const std::string& text, double seconds) { show_notice(text, seconds); };
    try {
        start_backends(std::move(settings));
    } catch (const std::exception& e) {
        throw StartupError(e.what());
    }
    // Temporaries a killed write left in private storage would stay there for good.
    platform::posix::remove_stale_temporaries(m_system->persistent_data_dir());
    m_ads = std::make_unique<platform::local_ads::LocalAdNetwork>(m_queue, *m_system, ad_options);

    engine::Services services;
    services.system = m_system.get();
    services.assets = m_assets.get();
    services.java = &start_java();
    services.ads = m_ads.get();
    services.gallery = m_gallery.get();
    m_runtime = std::make_unique<engine::Runtime>(*m_clock, m_queue, services);
    m_runtime->set_scene_preparer(profile::localise_scene);
    // A headless run of another shape lays the scenes out as that screen would (a window or a
    // page sets this from its own size).
    if (m_options.headless) {
        const auto shape = headless_layout(m_options);
        m_runtime->set_canvas_height(shape.canvas_height, shape.view_height);
    }

    std::vector<std::string> scenes;
    try {
        scenes = engine::SceneLoader::load_scene_list(m_options.scenes);
        if (scenes.empty()) throw StartupError(m_options.scenes + ": the scene list is empty");
    } catch (const engine::SceneError& e) {
        throw StartupError(e.what());
    }
    m_runtime->set_scene_list(scenes);
    m_scene_list = scenes;
    if (check == SceneCheck::at_start) check_scenes();
    try {
        m_runtime->load_scene_now(0);
    } catch (const engine::SceneError& e) {
        throw StartupError(e.what());
    }
}

void Host::check_scenes() {
    if (m_scenes_checked) return;
    m_scenes_checked = true;
    const std::vector<std::string>& scenes = m_scene_list;
    std::set<std::string> built;
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        if (!built.insert(scenes[i]).second || scenes[i] == scenes[0]) continue;
        try {
            engine::SceneLoader::load_file(scenes[i]);
        } catch (const engine::SceneError& e) {
            throw StartupError(e.what());
        } catch (const std::exception& e) {
            throw StartupError(scenes[i] + ": " + e.what());
        }
    }
}

Host::~Host() {
    if (m_mailbox) {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->queue = nullptr;
    }
    m_runtime.reset();
    engine::clear_log_sinks();
}

// The chooser: the device takes the text (the desktop's copies it to the clipboard) and a short
// notice says so.
void Host::text_shared(const std::string& text, const std::string& title) {
    m_shared.push_back(text);
    engine::log_info(title + ": " + text);
    const TextHandOff h = hand_text_to_device(text, title);
    if (h == TextHandOff::Copied || h == TextHandOff::NotCopied) text_copied(h == TextHandOff::Copied);
}

void Host::text_copied(bool copied) {
    // The chooser's title is the app's word; the notice is the device's, wholly in its language.
    const Language language = profile::language_from_tag(m_system->system_language());
    show_notice(device_text(copied ? DeviceText::LinkCopied : DeviceText::LinkNotCopied, language), kNoticeSeconds);
}

void Host::show_notice(const std::string& text, double seconds) {
    m_notice = {text, m_runtime->time() + seconds};
    engine::mark_visual_change();
}

void Host::step_frame() {
    if (m_virtual_clock) m_virtual_clock->advance_frame();
    m_runtime->frame();
    m_screen_scroll.follow(*m_runtime, m_runtime->max_scroll() > 0 ? bottom_cover(*this) : 0);
    if (on_frame) on_frame();
}

void Host::drag(engine::Node& node, float dx, float dy) {
    scroll_to(node);
    if (drag_driver) drag_driver(node, dx, dy);
    else m_runtime->push_drag(node, dx, dy);
}

void Host::tap(engine::Node& button) {
    scroll_to(button);
    if (tap_driver) tap_driver(button);
    else m_runtime->push_tap(button);
}

void Host::scroll_to(engine::Node& node) { m_runtime->scroll_into_view(node.world_rect(), bottom_cover(*this)); }

bool Host::app_covered() const { return m_ads->covers_app(); }

void Host::back_key(bool down) {
    using platform::local_ads::AdScreen;
    if (down && app_covered()) {
        const auto m = m_ads->screen_model();
        if ((m.screen == AdScreen::Interstitial || m.screen == AdScreen::RewardedVideo) && m.can_close)
            m_ads->close_ad();
        return;
    }
    m_runtime->push_key(engine::Key::Back, down);
}

bool Host::covered_at(engine::Vec2 p) const {
    // The canvas is the 1080x1920 reference; the network works in screen pixels.
    const platform::Resolution r = m_system->screen_resolution();
    const engine::Vec2 q = canvas_to_network(p, r.width, r.height, view_height(*this));
    return m_ads->covers_point(static_cast<int>(q.x), static_cast<int>(q.y));
}

std::string Host::notice() const {
    return m_runtime->time() < m_notice.until ? m_notice.text : std::string();
}

}  // namespace automation

namespace automation {

std::vector<std::string> Host::image_dirs() const {
    return {m_options.assets, std::filesystem::path(m_options.scenes).parent_path().string()};
}

}  // namespace automation
