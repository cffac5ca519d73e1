#pragma once
// The device's back key: returns from a panel to a fixed target, with no ad.
#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

class backAndroid1 : public engine::Component {
public:
    static void describe(engine::TypeBuilder<backAndroid1>& t);

    engine::Ref<engine::Node> NumberScene;
    engine::Ref<engine::Node> s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16;

    void update() override;
    void NotAd(engine::Ref<engine::Node> scene);
};

// The back key as the panel's own back button: a press runs that button's bindings, so a
// prompt's back key also drops what the prompt armed.
class BackButtonKey : public engine::Component {
public:
    static void describe(engine::TypeBuilder<BackButtonKey>& t);

    engine::Ref<engine::Button> button;

    void update() override;
};

// The way back from a screen of its own scene (the add-on checks) to the app's scene.
class SceneBack : public engine::Component {
public:
    static void describe(engine::TypeBuilder<SceneBack>& t);
    void Open(int scene);  // loads the scene of that build index
};
