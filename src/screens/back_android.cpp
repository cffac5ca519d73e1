#include "screens/back_android.hpp"

#include "engine/runtime.hpp"
#include "platform/system.hpp"

void backAndroid1::describe(engine::TypeBuilder<backAndroid1>& t) {
    t.field("NumberScene", &backAndroid1::NumberScene)
        .field("s1", &backAndroid1::s1)
        .field("s2", &backAndroid1::s2)
        .field("s3", &backAndroid1::s3)
        .field("s4", &backAndroid1::s4)
        .field("s5", &backAndroid1::s5)
        .field("s6", &backAndroid1::s6)
        .field("s7", &backAndroid1::s7)
        .field("s8", &backAndroid1::s8)
        .field("s9", &backAndroid1::s9)
        .field("s10", &backAndroid1::s10)
        .field("s11", &backAndroid1::s11)
        .field("s12", &backAndroid1::s12)
        .field("s13", &backAndroid1::s13)
        .field("s14", &backAndroid1::s14)
        .field("s15", &backAndroid1::s15)
        .field("s16", &backAndroid1::s16)
        .op("NotAd", &backAndroid1::NotAd);
}
ENGINE_COMPONENT(backAndroid1);

namespace {
// The back key exists on the phone, and the editor on Windows stands in for it.
bool back_key_went_down() {
    auto& rt = engine::runtime();
    const std::string platform = rt.system().platform_name();
    if (platform != "android" && platform != "windows-editor") return false;
    return rt.key_down(engine::Key::Back);
}
}  // namespace

void backAndroid1::update() {
    if (back_key_went_down()) NotAd(NumberScene);
}

void backAndroid1::NotAd(engine::Ref<engine::Node> scene) {
    for (auto* p : {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8, &s9, &s10, &s11, &s12, &s13, &s14, &s15, &s16})
        p->object().set_active(false);
    scene.object().set_active(true);
}

void BackButtonKey::describe(engine::TypeBuilder<BackButtonKey>& t) { t.field("button", &BackButtonKey::button); }
ENGINE_COMPONENT(BackButtonKey);

void BackButtonKey::update() {
    if (!back_key_went_down()) return;
    if (!button->interactable()) return;
    auto bindings = button->bindings;  // a binding may change the scene
    for (auto& binding : bindings)
        if (binding.invoke) engine::Runtime::guarded("back key", binding.invoke);
}

void SceneBack::describe(engine::TypeBuilder<SceneBack>& t) { t.op("Open", &SceneBack::Open); }
ENGINE_COMPONENT(SceneBack);

void SceneBack::Open(int scene) { engine::runtime().load_scene(scene); }
