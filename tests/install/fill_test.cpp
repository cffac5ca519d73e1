#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/load_file.hpp"
#include "profile/language.hpp"
#include "support/program.hpp"
#include "support/test_runtime.hpp"

namespace {

using testing_support::TempHome;
using testing_support::TestRuntime;

// The nodes a fill writes to, with the label values it showed, one per frame that changed it.
struct FillRig {
    TempHome home;
    TestRuntime t;
    engine::Node* bar;
    engine::Node* percent;
    engine::Node* button;
    engine::Node* rat;
    engine::Node* grey;
    std::vector<std::string> labels;

    FillRig() {
        // Scenes 0..21 exist, so a completed fill's scene load can be seen.
        const auto scene = home.write("other.json", R"({"root": {"name": "Other"}})");
        t.rt.set_scene_list(std::vector<std::string>(22, scene.string()));
        auto& root = t.make_scene();
        bar = &root.add_child("bar");
        bar->add_image().set_fill_amount(0.3f);
        percent = &root.add_child("percent");
        percent->add_text();
        button = &root.add_child("button");
        button->add_text().set_text("...");
        rat = &root.add_child("rat");
        rat->add_image();
        rat->set_active(false);
        grey = &root.add_child("grey");
        grey->add_image();
        grey->set_active(false);
    }
    template <class T>
    T& make() {
        auto& c = t.rt.scene()->root().add_child("install").add_component<T>();
        c.loadingImage = engine::Ref<engine::Image>(*bar);
        c.btnText = engine::Ref<engine::Text>(*button);
        if constexpr (!std::is_same_v<T, LoadFileMC_1>) {
            c.loadingText = engine::Ref<engine::Text>(*percent);
            c.Rat = engine::Ref<engine::Image>(*rat);
            c.grey = engine::Ref<engine::Image>(*grey);
        }
        return c;
    }
    void run(double seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            t.step();
            if (t.rt.scene() && t.rt.scene()->root().name() != "Canvas") return;
            const std::string& l = percent->text()->text();
            if (!l.empty() && (labels.empty() || labels.back() != l)) labels.push_back(l);
        }
    }
};

std::vector<std::string> one_to_hundred() {
    std::vector<std::string> v;
    for (int i = 1; i <= 100; ++i) v.push_back(std::to_string(i) + "%");
    return v;
}

// A component with nothing of its own, to own the fill as an install button's class does.
struct FillOwner : engine::Component {};

// The real fill, watched frame by frame: 100 steps 0.05 s apart, labelled 1% to 100%, the bar
// ending just below full, and nothing after.
TEST(Fill, TheFillMakesExactlyHundredStepsLabelledOneToHundred) {
    FillRig r;
    auto& owner = r.t.rt.scene()->root().add_child("owner").add_component<FillOwner>();
    const double start = r.t.rt.time();
    owner.start_sequence(install::fill(engine::Ref<engine::Image>(*r.bar), engine::Ref<engine::Text>(*r.percent)));
    std::vector<float> fills;
    std::vector<double> times;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        r.t.step();
        const float f = r.bar->image()->fill_amount();
        if (fills.empty() ? f != 0.3f : f != fills.back()) {
            fills.push_back(f);
            times.push_back(r.t.rt.time() - start);
            r.labels.push_back(r.percent->text()->text());
        }
    }
    ASSERT_EQ(fills.size(), 100u);
    EXPECT_EQ(r.labels, one_to_hundred());
    EXPECT_FLOAT_EQ(fills.front(), 0.01f);
    EXPECT_GT(fills.back(), 0.999f);
    EXPECT_LT(fills.back(), 1.0f);
    for (std::size_t k = 0; k < times.size(); ++k)
        EXPECT_NEAR(times[k], 0.05 * static_cast<double>(k + 1), 1.0 / 60) << "step " << k + 1;
}

template <class T>
void check_tap_variant(int scene, bool shows_prompt) {
    FillRig r;
    r.t.system.language = "fr-FR";
    auto& c = r.make<T>();
    c.LoadingFile();
    r.t.step(2);
    EXPECT_FLOAT_EQ(r.bar->image()->fill_amount(), 0.3f) << "the first step comes 0.05 s after the tap";
    r.run(6);
    EXPECT_EQ(r.labels, one_to_hundred());
    EXPECT_GT(r.bar->image()->fill_amount(), 0.999f);
    EXPECT_LT(r.bar->image()->fill_amount(), 1.0f);
    EXPECT_EQ(r.button->text()->text(), profile::install_word(Language::English));
    EXPECT_EQ(r.rat->active_self(), shows_prompt);
    EXPECT_EQ(r.grey->active_self(), shows_prompt);
    EXPECT_TRUE(T::A);
    // Completed: a tap loads the class's scene and touches nothing else.
    r.labels.clear();
    c.LoadingFile();
    r.t.step();
    EXPECT_EQ(r.t.rt.scene_index(), scene);
}

TEST(Fill, TapVariantsEndWithTheirActionsAndThenLoadTheirScene) {
    check_tap_variant<LoadFile>(11, true);
    check_tap_variant<LoadFileMC_2>(16, false);
    check_tap_variant<LoadFileMC_3>(21, false);
}

TEST(Fill, InstallWordFollowsTheLanguageWhenTheFillEnds) {
    FillRig r;
    r.t.system.language = "en-US";
    r.make<LoadFileMC_2>().LoadingFile();
    r.t.advance(4);
    r.t.system.language = "ru";
    r.t.advance(2);
    EXPECT_EQ(r.button->text()->text(), profile::install_word(Language::Russian));
}

TEST(Fill, SecondTapWhileRunningStartsASecondFillThatRepeatsTheEnd) {
    FillRig r;
    auto& c = r.make<LoadFile>();
    c.LoadingFile();
    r.t.advance(1);
    c.LoadingFile();  // A is not set yet
    r.t.advance(4.2);
    EXPECT_TRUE(LoadFile::A);
    r.rat->set_active(false);
    r.button->text()->set_text("...");
    r.t.advance(1);
    EXPECT_TRUE(r.rat->active_self()) << "the second fill ends about the tap interval later";
    EXPECT_EQ(r.button->text()->text(), profile::install_word(Language::English));
    EXPECT_EQ(r.t.rt.scene_index(), -1) << "no scene load while neither fill had completed at its tap";
}

TEST(Fill, FirstVariantTapDoesNothing) {
    FillRig r;
    auto& c = r.make<LoadFileMC_1>();
    c.LoadingFile();
    r.t.advance(6);
    EXPECT_FLOAT_EQ(r.bar->image()->fill_amount(), 0.3f);
    EXPECT_EQ(r.button->text()->text(), "...");
    EXPECT_FALSE(LoadFileMC_1::A);
}

TEST(Fill, UnsetReferenceEndsTheFillWithTheEngineError) {
    FillRig r;
    auto& c = r.make<LoadFileMC_3>();
    c.loadingText = {};
    c.LoadingFile();
    r.t.advance(6);
    EXPECT_TRUE(r.t.logged("NullReferenceException"));
    EXPECT_FALSE(LoadFileMC_3::A);
}

}  // namespace
