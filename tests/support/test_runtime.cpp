#include "support/test_runtime.hpp"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/posix/posix_io.hpp"
#include "profile/strings.hpp"
#include "screens/app_state.hpp"

namespace testing_support {

void FakeAssets::finish(std::function<void()> completion) {
    if (hold) m_held.push_back(std::move(completion));
    else m_main_thread.post(std::move(completion));
}

void FakeAssets::release() {
    hold = false;
    for (auto& c : std::exchange(m_held, {})) m_main_thread.post(std::move(c));
}

std::shared_ptr<platform::AssetRequest> FakeAssets::get(const std::string& location) {
    requested.push_back(location);
    auto r = std::make_shared<platform::AssetRequest>();
    issued.push_back(r);
    std::weak_ptr<platform::AssetRequest> weak = r;
    auto it = files.find(location);
    const bool found = it != files.end();
    std::vector<std::uint8_t> body = found ? it->second : std::vector<std::uint8_t>{};
    finish([weak, found, body, location] {
        auto req = weak.lock();
        if (!req) return;
        if (found) req->complete(body);
        else req->fail(false, "Cannot read packaged asset " + location + ": No such file or directory");
    });
    return r;
}

std::shared_ptr<platform::AssetRequest> FakeAssets::copy_to_file(const std::string& location,
                                                                 const std::string& target) {
    requested.push_back(location + " -> " + target);
    auto r = std::make_shared<platform::AssetRequest>();
    issued.push_back(r);
    std::weak_ptr<platform::AssetRequest> weak = r;
    auto it = files.find(location);
    const bool found = it != files.end();
    std::vector<std::uint8_t> body = found ? it->second : std::vector<std::uint8_t>{};
    finish([weak, found, body, location, target] {
        auto req = weak.lock();
        if (!req) return;
        if (!found) {
            req->fail(false, "Cannot read packaged asset " + location + ": No such file or directory");
            return;
        }
        const std::string error = platform::posix::replace_file(target, body);
        if (error.empty()) req->complete({});
        else req->fail_write(error);
    });
    return r;
}

TestRuntime::TestRuntime()
    : clock(1.0 / 60.0),
      rt(clock, queue, engine::Services{&system, &assets, &java, nullptr, &gallery}),
      log(std::make_shared<engine::MemorySink>()) {
    app::reset_app_state();
    engine::clear_log_sinks();
    engine::add_log_sink(log);
    rt.set_scene_preparer(profile::localise_scene);
    system.now = [this] { return rt.time(); };
    // Private storage of its own, so what one test keeps (a consent answer) no other test sees.
    std::string dir = (std::filesystem::temp_directory_path() / "packdeck-data-XXXXXX").string();
    if (::mkdtemp(dir.data())) system.data_dir = m_data_dir = dir;
}

TestRuntime::~TestRuntime() {
    rt.set_scene(nullptr);
    engine::clear_log_sinks();
    std::error_code ec;
    if (!m_data_dir.empty()) std::filesystem::remove_all(m_data_dir, ec);
}

void TestRuntime::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        clock.advance_frame();
        rt.frame();
    }
}

void TestRuntime::advance(double seconds) { step(static_cast<int>(std::lround(seconds * 60.0))); }

engine::Node& TestRuntime::make_scene() {
    auto root = std::make_shared<engine::Node>("Canvas");
    root->set_size({1080, 1920});
    rt.set_scene(std::make_unique<engine::Scene>(root));
    return rt.scene()->root();
}

engine::Node& TestRuntime::load_scene_json(const std::string& json_text) {
    rt.set_scene(engine::SceneLoader::load_text(json_text, "test-scene.json"));
    return rt.scene()->root();
}

}  // namespace testing_support
