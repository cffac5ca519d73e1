#include "install/load_file.hpp"

#include <cmath>
#include <string>

#include "engine/runtime.hpp"
#include "profile/language.hpp"

ENGINE_COMPONENT(LoadFile);
ENGINE_COMPONENT(LoadFileMC_1);
ENGINE_COMPONENT(LoadFileMC_2);
ENGINE_COMPONENT(LoadFileMC_3);

namespace install {

std::string percent_label(float i) { return std::to_string(std::lround(i * 100.0f)) + "%"; }

// The counter is single precision on purpose: after 99 additions of 0.01 it is still just
// below 1, so every fill makes exactly 100 steps and its last label reads 100%.
engine::Sequence fill(engine::Ref<engine::Image> bar, std::optional<engine::Ref<engine::Text>> percent,
                      std::function<float()> allowed) {
    float i = 0.01f;
    for (;;) {
        co_await engine::seconds(0.05);
        while (allowed && i > allowed()) co_await engine::seconds(0.05);
        bar->set_fill_amount(i);
        if (percent) (*percent)->set_text(percent_label(i));
        i += 0.01f;
        if (!(i < 1.0f)) break;
    }
}

}  // namespace install

namespace {
using Image = engine::Ref<engine::Image>;
using Text = engine::Ref<engine::Text>;
}  // namespace

// Member types are spelt out: the members are FillElements', the builder is the class's.
void LoadFile::describe(engine::TypeBuilder<LoadFile>& t) {
    t.field<Image>("loadingImage", &LoadFile::loadingImage)
        .field<Text>("loadingText", &LoadFile::loadingText)
        .field<Text>("btnText", &LoadFile::btnText)
        .field<Image>("Rat", &LoadFile::Rat)
        .field<Image>("grey", &LoadFile::grey)
        .op("LoadingFile", &LoadFile::LoadingFile);
}

void LoadFile::LoadingFile() {
    if (A) {
        engine::runtime().load_scene(11);
        return;
    }
    start_sequence(load());
}

engine::Sequence LoadFile::load() {
    co_await install::fill(loadingImage, loadingText);
    Rat.object().set_active(true);
    grey.object().set_active(true);
    btnText->set_text(profile::install_word(profile::current_language()));
    A = true;
}

void LoadFileMC_1::describe(engine::TypeBuilder<LoadFileMC_1>& t) {
    t.field("loadingImage", &LoadFileMC_1::loadingImage)
        .field("btnText", &LoadFileMC_1::btnText)
        .op("LoadingFile", &LoadFileMC_1::LoadingFile);
}

void LoadFileMC_1::LoadingFile() {}

engine::Sequence LoadFileMC_1::load() {
    co_await install::fill(loadingImage, std::nullopt);
    btnText->set_text("INSTALL");
    A = true;
}

namespace install {

template <class Self, int Scene>
void SceneFill<Self, Scene>::describe(engine::TypeBuilder<Self>& t) {
    t.template field<Image>("loadingImage", &Self::loadingImage)
        .template field<Text>("loadingText", &Self::loadingText)
        .template field<Text>("btnText", &Self::btnText)
        .template optional<Image>("Rat", &Self::Rat)
        .template optional<Image>("grey", &Self::grey)
        .op("LoadingFile", &Self::LoadingFile);
}

template <class Self, int Scene>
void SceneFill<Self, Scene>::LoadingFile() {
    if (A) {
        engine::runtime().load_scene(Scene);
        return;
    }
    start_sequence(load());
}

template <class Self, int Scene>
engine::Sequence SceneFill<Self, Scene>::load() {
    co_await fill(loadingImage, loadingText);
    btnText->set_text(profile::install_word(profile::current_language()));
    A = true;
}

template class SceneFill<LoadFileMC_2, 16>;
template class SceneFill<LoadFileMC_3, 21>;

}  // namespace install
