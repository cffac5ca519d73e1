#include "screens/skin_viewer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/echo.hpp"
#include "engine/log.hpp"
#include "engine/path.hpp"
#include "engine/runtime.hpp"
#include "platform/assets.hpp"
#include "platform/system.hpp"
#include "profile/app_profile.hpp"

namespace {

constexpr double turn_step = 1.0 / 60;  // every frame of a 60 Hz display
constexpr float degrees_per_second = 30;  // one slow turn in 12 s
constexpr float pitch_limit = 35;

const std::string& skin_file(int n) {
    static const std::array<const std::string*, 6> files = {&AppProfile::Skin1, &AppProfile::Skin2, &AppProfile::Skin3,
                                                            &AppProfile::Skin4, &AppProfile::Skin5, &AppProfile::Skin6};
    return *files[static_cast<std::size_t>(std::clamp(n, 1, 6) - 1)];
}

}  // namespace

void SkinViewer::describe(engine::TypeBuilder<SkinViewer>& t) { t.field("skin", &SkinViewer::skin); }
ENGINE_COMPONENT(SkinViewer);

bool SkinViewer::slim_in(const std::string& skins_json, const std::string& texture, std::string* problem) {
    const auto doc = nlohmann::json::parse(skins_json, nullptr, false);
    if (!doc.is_object() || !doc.contains("skins") || !doc["skins"].is_array()) {
        if (problem) *problem = doc.is_discarded() ? "not valid JSON" : "not an object with a list of skins";
        return false;
    }
    if (problem) problem->clear();
    auto text_of = [](const nlohmann::json& entry, const char* key) {
        const auto it = entry.find(key);
        return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (const auto& s : doc["skins"])
        if (s.is_object() && text_of(s, "texture") == texture) return text_of(s, "geometry") == "geometry.humanoid.customSlim";
    return false;
}

engine::SkinModel& SkinViewer::figure() {
    engine::SkinModel* model = node()->skin_model();
    return model ? *model : node()->add_skin_model();
}

void SkinViewer::start() { start_sequence(read_arm_width(skin_file(skin))); }

engine::Sequence SkinViewer::read_arm_width(std::string texture) {
    auto& rt = engine::runtime();
    auto request = rt.assets().get(engine::path_join(rt.system().assets_location(), "skins.json"));
    co_await engine::completion(*request);
    if (request->failed()) co_return;  // a product without a skin pack: classic arms
    const auto& body = request->body();
    std::string problem;
    figure().set_slim(slim_in(std::string(body.begin(), body.end()), texture, &problem));
    // A damaged list is the product's fault, not the user's: said in the log, the figure still drawn.
    if (!problem.empty())
        engine::log_error("skins.json in the assets: " + problem + "; " + engine::echo(texture) + " is drawn with classic arms");
}

void SkinViewer::on_enable() {
    m_touched = false;
    engine::SkinModel& model = figure();
    model.set_texture(skin_file(skin));
    model.set_yaw(0);
    model.set_pitch(0);
    if (!engine::runtime().system().reduce_motion()) start_sequence(turn_once());
}

engine::Sequence SkinViewer::turn_once() {
    engine::SkinModel& model = figure();
    const double began = engine::runtime().time();
    for (;;) {
        // To the next beat of a fixed beat from the start, so a late frame puts no later one back.
        const double since = engine::runtime().time() - began;
        co_await engine::seconds((std::floor(since / turn_step) + 1) * turn_step - since);
        if (m_touched) co_return;
        const auto turned = static_cast<float>(engine::runtime().time() - began) * degrees_per_second;
        if (turned >= 360) break;
        model.set_yaw(turned);
    }
    model.set_yaw(0);  // back at the front, at rest
}

void SkinViewer::on_drag(float dx, float dy) {
    m_touched = true;
    engine::SkinModel& model = figure();
    model.set_yaw(std::fmod(model.yaw() + dx * kDegreesPerUnit, 360.0f));
    model.set_pitch(std::clamp(model.pitch() - dy * kDegreesPerUnit, -pitch_limit, pitch_limit));
}
