#include "screens/splash.hpp"

#include "engine/runtime.hpp"
#include "profile/app_profile.hpp"
#include "screens/main_controller/main_controller.hpp"

// ---- Splash ----

void Splash::describe(engine::TypeBuilder<Splash>&) {}
ENGINE_COMPONENT(Splash);

void Splash::start() {
    if (SceneNumber != 0) return;
    start_sequence(Splash1());
}

engine::Sequence Splash::Splash1() {
    co_await engine::seconds(5);
    SceneNumber = 1;
    engine::runtime().load_scene(1);
}

void Splash::reset_statics() { SceneNumber = 0; }

// ---- Splash1 ----

void Splash1::describe(engine::TypeBuilder<Splash1>&) {}
ENGINE_COMPONENT(Splash1);

void Splash1::start() {
    if (SceneNumber1 != 1) return;
    start_sequence(Splash2());
}

engine::Sequence Splash1::Splash2() {
    co_await engine::seconds(5);
    SceneNumber1 = 2;
    engine::runtime().load_scene(2);
}

void Splash1::reset_statics() { SceneNumber1 = 1; }

// ---- sp ----

void sp::describe(engine::TypeBuilder<sp>& t) { t.field("text", &sp::text).field("text1", &sp::text1); }
ENGINE_COMPONENT(sp);

void sp::start() {
    start_sequence(Splash1());
    text->set_text(AppProfile::AccountName1);
    text1->set_text(AppProfile::AccountName2);
    StartApp = true;
}

engine::Sequence sp::Splash1() {
    co_await engine::seconds(7);
    text->set_text(AppProfile::AppName1);
    text1->set_text(AppProfile::AppName2);
}

void sp::reset_statics() { StartApp = false; }

// ---- components without behaviour ----

load_notad::load_notad() : ad(std::make_unique<MainController>()) {}
load_notad::~load_notad() = default;
void load_notad::describe(engine::TypeBuilder<load_notad>&) {}
ENGINE_COMPONENT(load_notad);

void ad::describe(engine::TypeBuilder<ad>&) {}
ENGINE_COMPONENT(ad);

void MyAppStart::describe(engine::TypeBuilder<MyAppStart>&) {}
ENGINE_COMPONENT(MyAppStart);

void load_scene::describe(engine::TypeBuilder<load_scene>& t) { t.op("LoadScene", &load_scene::LoadScene); }
ENGINE_COMPONENT(load_scene);

void load_scene::LoadScene(int) {}
