#pragma once
// What the waits show: the start-up bar that keeps moving while the app starts, and the install
// panel's readiness, read from its bar.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

// Moves a filled bar from `from` towards `to` while its object is shown: in step with the clock
// for the first four fifths of `seconds`, then ever slower, so a wait that runs long still moves.
class StartupBar : public engine::Component {
public:
    static void describe(engine::TypeBuilder<StartupBar>& t);
    engine::Ref<engine::Image> bar;
    double from = 0, to = 1, seconds = 5;

    void on_enable() override;
    // The bar's fill `t` seconds after its object was shown.
    static float fill_at(double t, double from, double to, double seconds);

private:
    engine::Sequence move();
};

// Reads the install bar and shows where it is: its percent, the ready note when full, and the
// delivery button disabled, with its reason shown, until then. A check screen, whose button
// starts its own fill and writes its own percent, takes the ready note alone. While the add-on's
// package is fetched (install::PackageFetch), on the panel whose fill waits for it
// (`shows_fetch`), the reason says how many bytes have come; a failed fetch turns the button into
// "Try again" (its label and icon, when given), which fetches again.
class InstallReadiness : public engine::Component {
public:
    static void describe(engine::TypeBuilder<InstallReadiness>& t);
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::Text> label;     // optional
    engine::Ref<engine::Button> button;  // optional
    engine::Ref<engine::Text> reason;    // optional
    engine::Ref<engine::Text> ready;   // optional
    engine::Ref<engine::Text> button_label;   // optional
    engine::Ref<engine::Node> button_icon;    // optional
    bool shows_fetch = false;

    void on_enable() override;

private:
    engine::Sequence watch();
    void show(float fill);
    void show_retry(bool retry);
    bool m_retry_shown = false;
    std::string m_label_before, m_icon_before;
    bool m_icon_shown_before = false;
};

// A prompt's "watch a video" button, disabled with its reason shown while the ad network has no
// rewarded video it could show (one is still loading, or the last one failed to show). After a
// video closed before its end, the reason says that only a video watched to the end unlocks the
// prompt's action, until the user leaves the prompt or a video is watched out.
class VideoReadiness : public engine::Component {
public:
    static void describe(engine::TypeBuilder<VideoReadiness>& t);
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> reason;  // optional

    // The last video on the prompt on show was closed before its end.
    static inline bool closed_early = false;
    static void reset_statics() { closed_early = false; }

    void on_enable() override;
    void on_disable() override;  // the prompt left: its early close is over

private:
    engine::Sequence watch();
    void show();
    const char* m_reason_key = "";  // the reason on show: nullptr for none, "" before the first
};
