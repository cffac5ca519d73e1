// The bundled product drawn offscreen and probed where a user looks: the menu's buttons and
// title in the profile's colours, the saved-to-gallery toast only while it should be up.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "automation/lookup.hpp"
#include "automation/script.hpp"
#include "engine/scene.hpp"
#include "platform/render/offscreen.hpp"
#include "screens/app_state.hpp"
#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using platform::render::Offscreen;

bool near(SDL_Color c, int r, int g, int b, int tolerance = 4) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// The bundled product with its own colours swapped for ones no screen has by itself.
class ScreenProbe : public ::testing::Test {
protected:
    void SetUp() override {
        auto profile = nlohmann::json::parse(std::ifstream(testing_support::sample_profile()));
        profile["ButtonColor"] = "#7B1FA2";
        profile["TextTitleColor"] = "#FF6F00";
        profile_file = home.write("profile.json", profile.dump());
    }

    automation::Host& start(const std::string& lang) {
        auto o = automation::headless_options(home.path(), lang, "consent=none", "probe");
        o.profile = profile_file.string();
        app::reset_app_state();
        host = std::make_unique<automation::Host>(o);
        const auto r = automation::run_script_text(*host, "wait 30\nexpect panel s2\n", "start");
        EXPECT_EQ(r.exit_code, 0) << r.message;
        return *host;
    }

    Offscreen& draw() {
        if (!off) off = std::make_unique<Offscreen>(1080, 1920, host->image_dirs());
        const auto overlays = automation::device_overlays(*host);
        off->draw(host->runtime().scene(), automation::pointers(overlays));
        return *off;
    }

    testing_support::TempHome home;
    fs::path profile_file;
    std::unique_ptr<automation::Host> host;
    std::unique_ptr<Offscreen> off;
};

TEST_F(ScreenProbe, MenuButtonsAndTitleTakeTheProfileColours) {
    auto& h = start("en");
    auto& o = draw();
    const auto buttons = automation::buttons_bound_to(h, "MainController.LoadScene", "");
    ASSERT_GE(buttons.size(), 3u);
    for (engine::Node* b : buttons) {
        const engine::Rect r = b->world_rect();
        // Inside the button, clear of its label and rounded corners.
        const SDL_Color c = o.pixel(static_cast<int>(r.x + 30), static_cast<int>(r.y + r.h / 2));
        EXPECT_TRUE(near(c, 0x7B, 0x1F, 0xA2)) << b->path() << " drawn " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    engine::Node* title = h.runtime().scene()->find("Canvas/s2/Title");
    ASSERT_NE(title, nullptr);
    const engine::Rect r = title->world_rect();
    int title_ink = 0;
    for (int y = static_cast<int>(r.y); y < r.y + r.h; ++y)
        for (int x = static_cast<int>(r.x); x < r.x + r.w; ++x) title_ink += near(o.pixel(x, y), 0xFF, 0x6F, 0x00, 8);
    EXPECT_GT(title_ink, 300);
}

TEST_F(ScreenProbe, ArabicDescriptionIsDrawnAsAParagraphInItsBox) {
    auto& h = start("ar");
    ASSERT_EQ(automation::run_script_text(h, "call SelectMod.mod1\ncall MainController.Back s6\nwait 1\n", "page").exit_code, 0);
    const std::string about = nlohmann::json::parse(std::ifstream(profile_file))["AboutModeArabic1"];
    engine::Node* label = nullptr;
    for (engine::Node* n : h.runtime().scene()->nodes())
        if (n->text() && n->active_in_hierarchy() && n->text()->text() == about) label = n;
    ASSERT_NE(label, nullptr) << "the page shows no label with the Arabic description";
    auto& o = draw();
    const engine::Rect r = label->world_rect();
    const SDL_Color bg = o.pixel(static_cast<int>(r.x) + 1, static_cast<int>(r.y) + 1);
    int ink = 0, min_x = 1 << 30, max_x = -1, lines = 0;
    bool in_line = false;
    for (int y = static_cast<int>(r.y); y < r.y + r.h; ++y) {
        bool row_ink = false;
        for (int x = static_cast<int>(r.x); x < r.x + r.w; ++x) {
            const SDL_Color c = o.pixel(x, y);
            if (std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 120) {
                ++ink;
                row_ink = true;
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
            }
        }
        if (row_ink && !in_line) ++lines;
        in_line = row_ink;
    }
    ASSERT_GT(ink, 5000);
    EXPECT_GE(lines, 3);  // a paragraph, wrapped inside its box
    const float right_margin = r.x + r.w - static_cast<float>(max_x), left_margin = static_cast<float>(min_x) - r.x;
    EXPECT_GE(left_margin, 0);
    EXPECT_GE(right_margin, 0);
    EXPECT_LT(right_margin, 30);  // start-aligned: right to left, the lines begin at the right edge
    EXPECT_GT(left_margin, right_margin);
}

// Where drawing with the node differs from drawing without it: what the node puts on screen.
struct Drawn {
    int width = 0;
    std::vector<bool> mask;
    engine::Rect box;  // around every differing pixel
    // Left-most to right-most differing pixel in row y.
    int row_span(int y) const {
        int lo = -1, hi = -1;
        for (int x = 0; x < width; ++x)
            if (mask[static_cast<std::size_t>(y * width + x)]) {
                if (lo < 0) lo = x;
                hi = x;
            }
        return lo < 0 ? 0 : hi - lo + 1;
    }
};

Drawn drawn_by(Offscreen& off, automation::Host& h, engine::Node& node) {
    auto draw = [&] {
        off.draw(h.runtime().scene(), automation::pointers(automation::device_overlays(h)));
        std::vector<SDL_Color> px;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x) px.push_back(off.pixel(x, y));
        return px;
    };
    const auto with = draw();
    node.set_active(false);
    const auto without = draw();
    node.set_active(true);
    Drawn d;
    d.width = off.width();
    d.mask.resize(with.size());
    int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y * off.width() + x);
            const SDL_Color a = with[i], b = without[i];
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24) continue;
            d.mask[i] = true;
            min_x = std::min(min_x, x), max_x = std::max(max_x, x);
            min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    if (max_x >= 0) d.box = {float(min_x), float(min_y), float(max_x - min_x + 1), float(max_y - min_y + 1)};
    return d;
}

TEST_F(ScreenProbe, SkinPicturesShowTheFigureAtItsTrueShape) {
    auto& h = start("en");
    if (!off) off = std::make_unique<Offscreen>(1080, 1920, h.image_dirs());
    struct Case {
        std::string panel, picture;
    };
    std::vector<Case> cases;
    for (int i = 1; i <= 6; ++i) cases.push_back({"Canvas/s4", "Canvas/s4/Skin" + std::to_string(i) + "/Picture"});
    for (int i = 9; i <= 14; ++i) cases.push_back({"Canvas/s" + std::to_string(i), "Canvas/s" + std::to_string(i) + "/Picture"});
    for (const Case& c : cases) {
        ASSERT_EQ(automation::run_script_text(h, "call MainController.Back " + c.panel + "\nwait 1\n", "open").exit_code, 0);
        engine::Node* picture = h.runtime().scene()->find(c.picture);
        ASSERT_NE(picture, nullptr) << c.picture;
        const Drawn d = drawn_by(*off, h, *picture);
        const engine::Rect box = picture->world_rect();
        // The figure is 32 skin pixels tall and its head 8 by 8: a square head a quarter of its height.
        ASSERT_GT(d.box.h, box.h * 0.9f) << c.picture;
        const float head = static_cast<float>(d.row_span(static_cast<int>(d.box.y + d.box.h / 16)));
        EXPECT_NEAR(head / (d.box.h / 4), 1.0, 0.06) << c.picture << ": head " << head << " wide, figure " << d.box.h << " tall";
        EXPECT_NEAR(d.box.x + d.box.w / 2, box.x + box.w / 2, 4) << c.picture;  // centred in its box
    }
}

// Each wallpaper is shown whole, in a frame of the phone's shape, and a drag never moves it off
// its frame nor draws it over anything around the frame.
TEST_F(ScreenProbe, WallpaperPreviewsStayInTheirFramesWhileDragged) {
    auto& h = start("en");
    if (!off) off = std::make_unique<Offscreen>(1080, 1920, h.image_dirs());
    ASSERT_EQ(automation::run_script_text(h, "call MainController.Back s5\nwait 1\n", "open").exit_code, 0);
    for (const char* dy : {"10", "-10"})
        for (const std::string w : {"Wallpaper1", "Wallpaper2"}) {
            const std::string preview = "Canvas/s5/" + w + "/Frame/Preview";
            std::string drags;
            for (int i = 0; i < 120; ++i) drags += "drag " + preview + " " + dy + "\n";  // well past its bound
            ASSERT_EQ(automation::run_script_text(h, drags, "drag").exit_code, 0);
            engine::Node* node = h.runtime().scene()->find(preview);
            const engine::Rect frame = h.runtime().scene()->find("Canvas/s5/" + w + "/Frame")->world_rect();
            const engine::Rect moved = node->world_rect();
            EXPECT_NEAR(frame.h / frame.w, 16.0 / 9.0, 0.01) << w << ": not the phone's shape";
            EXPECT_NEAR(moved.y, frame.y, 0.5) << w << " moved off its frame";
            EXPECT_NEAR(moved.h, frame.h, 0.5) << w << " is not shown whole";
            const Drawn d = drawn_by(*off, h, *node);
            EXPECT_GE(d.box.y, frame.y - 1) << w << " drawn over what is above its frame";
            EXPECT_LE(d.box.y + d.box.h, frame.y + frame.h + 1) << w << " drawn over what is below its frame";
            EXPECT_GE(d.box.x, frame.x - 1);
            EXPECT_LE(d.box.x + d.box.w, frame.x + frame.w + 1);
        }
}

// The toast is the device's notice, drawn over the app at the top, clear of the buttons.
TEST_F(ScreenProbe, ToastShowsFromOneToThreeSeconds) {
    auto& h = start("en");
    const engine::Rect r = automation::kNoticeRect;
    auto region = [&] {
        auto& o = draw();
        std::vector<Uint32> px;
        for (int y = static_cast<int>(r.y); y < r.y + r.h; ++y)
            for (int x = static_cast<int>(r.x); x < r.x + r.w; ++x) {
                const SDL_Color c = o.pixel(x, y);
                px.push_back(Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b);
            }
        return px;
    };
    const auto before = region();
    ASSERT_EQ(automation::run_script_text(h, "call MainController.Toast\nwait 0.5\n", "toast").exit_code, 0);
    EXPECT_EQ(region(), before);  // not yet
    ASSERT_EQ(automation::run_script_text(h, "wait 1\n", "toast").exit_code, 0);
    EXPECT_NE(region(), before);  // 1.5 s: up
    ASSERT_EQ(automation::run_script_text(h, "wait 1.2\n", "toast").exit_code, 0);
    EXPECT_NE(region(), before);  // 2.7 s: still up
    ASSERT_EQ(automation::run_script_text(h, "wait 0.6\n", "toast").exit_code, 0);
    EXPECT_EQ(region(), before);  // 3.3 s: gone
}

}  // namespace

namespace {

// The device's notice (after a share, after a save) is wholly in the user's language and covers
// no button of any panel, wherever the user is when it comes.
TEST_F(ScreenProbe, TheNoticeIsInTheUsersLanguageAndClearOfEveryButton) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "Link copied to the clipboard"},
        {"ru", "Ссылка скопирована в буфер обмена"},
        {"es", "Enlace copiado al portapapeles"},
        {"pt-BR", "Link copiado para a área de transferência"},
        {"ar", "تم نسخ الرابط إلى الحافظة"},
    };
    const engine::Rect notice = automation::kNoticeRect;
    for (const auto& [lang, words] : cases) {
        SCOPED_TRACE(lang);
        auto& h = start(lang);
        ASSERT_EQ(automation::run_script_text(h, "tap Share.OnShareClicked\n", "share").exit_code, 0);
        EXPECT_EQ(h.notice(), words);
        for (int n = 1; n <= 16; ++n) {
            const std::string panel = "Canvas/s" + std::to_string(n);
            ASSERT_EQ(automation::run_script_text(h, "call MainController.Back " + panel + "\n", "panel").exit_code, 0);
            for (engine::Node* node : h.runtime().scene()->nodes()) {
                if (!node->button() || !node->active_in_hierarchy()) continue;
                const engine::Rect b = node->world_rect();
                const bool apart = b.x + b.w <= notice.x || notice.x + notice.w <= b.x || b.y + b.h <= notice.y ||
                                   notice.y + notice.h <= b.y;
                EXPECT_TRUE(apart) << node->path() << " under the notice";
            }
        }
    }
}

}  // namespace
