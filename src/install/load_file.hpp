#pragma once
// The install buttons' progress fills. Each class keeps its own flag `A`, set once a fill of
// that class has completed; from then on a tap loads the class's scene instead.
#include <functional>
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

namespace install {

// The screen elements of the fills that a tap starts (LoadFile, LoadFileMC_2, LoadFileMC_3).
struct FillElements {
    engine::Ref<engine::Image> loadingImage;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Text> btnText;
    engine::Ref<engine::Image> Rat;
    engine::Ref<engine::Image> grey;
};

}  // namespace install

class LoadFile : public engine::Component, public install::FillElements {
public:
    static void describe(engine::TypeBuilder<LoadFile>& t);
    static inline bool A = false;

    void LoadingFile();  // scene 11 once completed
    static void reset_statics() { A = false; }

private:
    engine::Sequence load();
};

// Fills the bar only; its tap does nothing, and nothing starts its fill.
class LoadFileMC_1 : public engine::Component {
public:
    static void describe(engine::TypeBuilder<LoadFileMC_1>& t);
    engine::Ref<engine::Image> loadingImage;
    engine::Ref<engine::Text> btnText;
    static inline bool A = false;

    void LoadingFile();
    static void reset_statics() { A = false; }

private:
    engine::Sequence load();
};

namespace install {

// The fill of an install button whose completed fill leads to scene `Scene` from then on. Each
// class made from it keeps its own flag `A`. `Rat` and `grey` are unused here: optional slots.
template <class Self, int Scene>
class SceneFill : public engine::Component, public FillElements {
public:
    static void describe(engine::TypeBuilder<Self>& t);
    static inline bool A = false;

    void LoadingFile();  // scene `Scene` once completed
    static void reset_statics() { A = false; }

private:
    engine::Sequence load();
};

}  // namespace install

class LoadFileMC_2 : public install::SceneFill<LoadFileMC_2, 16> {};
class LoadFileMC_3 : public install::SceneFill<LoadFileMC_3, 21> {};

namespace install {

// The percent label of a fill step: the counter times 100 to the nearest whole number, then "%".
std::string percent_label(float i);

// The fill every install bar makes: 100 steps of 0.05 s, each setting the bar (and the percent
// label, when there is one) to the counter. Each class awaits it, then sets its end state.
// `allowed`, when given, holds a step back until it says the fill may go that far (the share of
// a package's bytes fetched): the same steps, later.
engine::Sequence fill(engine::Ref<engine::Image> bar, std::optional<engine::Ref<engine::Text>> percent,
                      std::function<float()> allowed = {});

}  // namespace install
