// Every screen a user can reach, in every language, drawn as the device draws it: each visible
// label's text fits its box at four fifths of its size or more, its ink stays within the lines it was measured with (so a box or
// backdrop sized to them encloses it), stays inside its button, overlaps no other label, a page
// title keeps 40 px clear below it, and
// contrasts with what is drawn behind it as WCAG 2.x AA asks (4.5:1, 3:1 for large text); each
// progress bar's fill is the brighter, at 3:1 or more against its track. All measured from the
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/scene.hpp"
#include "platform/render/offscreen.hpp"
#include "screens/app_state.hpp"
#include "support/program.hpp"

namespace {
namespace render = platform::render;


double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(SDL_Color c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }
double contrast(SDL_Color a, SDL_Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
int distance(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// WCAG's large text is 18 pt, or 14 pt bold. The 1080-unit canvas stands for a phone about 411
// CSS pixels wide, so 24 px is 63 canvas units and 18.7 px bold is 49.
bool large(int canvas_size, bool bold) { return canvas_size >= 63 || (bold && canvas_size >= 49); }

struct Label {
    std::string name, text;
    engine::Rect box;
    int size;  // as drawn, after fitting
    bool bold;
    render::TextPainter::Fit fit;
    bool on_button = false;
    engine::Rect button{};             // the button it sits on
    std::vector<engine::Rect> icons{}; // pictures on that button beside the label
    int design_size = 0;               // as the screen design sets it
};

engine::Rect to_rect(const SDL_FRect& r) { return {r.x, r.y, r.w, r.h}; }
bool overlaps(const engine::Rect& a, const engine::Rect& b, float slack) {
    return a.x + slack < b.x + b.w && b.x + slack < a.x + a.w && a.y + slack < b.y + b.h && b.y + slack < a.y + a.h;
}
bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

bool is_inside(const engine::Node* n, const engine::Node* ancestor) {
    for (const engine::Node* up = n->parent(); up; up = up->parent())
        if (up == ancestor) return true;
    return false;
}

// A later box over the label's centre hides it: an opaque one, or the scrim of a prompt, behind
// which the panel is not in use.
bool covered(const std::vector<engine::Node*>& nodes, std::size_t index) {
    const engine::Rect r = nodes[index]->world_rect();
    const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    for (std::size_t j = index + 1; j < nodes.size(); ++j) {
        engine::Node* n = nodes[j];
        if (!n->active_in_hierarchy()) continue;
        const engine::Image* img = n->image();
        if (img && img->color().a >= 0.5f && n->world_rect().contains(centre)) return true;
    }
    return false;
}

class Checker {
public:
    explicit Checker(std::string lang) : m_lang(std::move(lang)) {}

    // Draws what the device shows now and checks every visible label on it.
    void check(automation::Host& host, const std::string& screen) {
        if (!m_off) m_off = std::make_unique<render::Offscreen>(1080, 1920, host.image_dirs());
        engine::Scene* scene = host.runtime().scene();
        auto overlays = automation::device_overlays(host);
        const bool modal = std::any_of(overlays.begin(), overlays.end(), [](const render::Overlay& o) { return o.modal; });

        std::vector<Label> labels;
        std::vector<std::pair<engine::Text*, engine::Color>> hidden;
        const std::vector<engine::Node*> nodes = scene ? scene->nodes() : std::vector<engine::Node*>{};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            engine::Node* n = nodes[i];
            engine::Text* t = n->text();
            if (!t || !n->active_in_hierarchy()) continue;
            hidden.emplace_back(t, t->color());
            if (modal || t->text().empty() || t->color().a < 0.05f || covered(nodes, i)) continue;
            Label l{n->path(), t->text(), n->world_rect(), 0, t->bold(), m_off->renderer().label_fit(*n)};
            l.size = l.fit.pixel_size;
            l.design_size = static_cast<int>(std::lround(t->font_size() * m_off->renderer().scale()));
            for (engine::Node* up = n; up; up = up->parent())
                if (up->button() && up->image()) {
                    l.button = up->world_rect();
                    l.on_button = true;
                    for (engine::Node* d : nodes)
                        if (d != up && d != n && d->image() && d->active_in_hierarchy() && !d->image()->sprite().empty() &&
                            is_inside(d, up))
                            l.icons.push_back(d->world_rect());
                    break;
                }
            labels.push_back(l);
        }
        std::size_t first_seen = 0;  // overlays under a modal one are hidden by it
        for (std::size_t k = 0; k < overlays.size(); ++k)
            if (overlays[k].modal) first_seen = k;
        for (std::size_t k = first_seen; k < overlays.size(); ++k)
            for (const auto& item : overlays[k].items)
                if (!item.text.empty())
                    labels.push_back({"ad screen", item.text, item.rect, 0, item.bold, m_off->renderer().label_fit(item)});
        for (auto& l : labels)
            if (!l.size) l.size = l.fit.pixel_size;

        // With every text and without: the ink of a label is where the two differ.
        m_off->draw(scene, automation::pointers(overlays));
        const std::vector<SDL_Color> with = pixels();
        if (!modal) measure_bars(scene, nodes, overlays, with, where_of(screen));
        for (auto& [t, c] : hidden) t->set_color({c.r, c.g, c.b, 0});
        auto bare = overlays;
        for (auto& o : bare)
            for (auto& item : o.items) item.text.clear();
        m_off->draw(scene, automation::pointers(bare));
        const std::vector<SDL_Color> without = pixels();
        for (auto& [t, c] : hidden) t->set_color(c);

        const std::string where = where_of(screen);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const Label& l = labels[i];
            const std::string what = where + l.name + " \"" + l.text + "\": ";
            const engine::Rect drawn = to_rect(l.fit.drawn);
            if (!l.fit.fits) fail(what + "does not fit its box even at " + std::to_string(l.size) + " px");
            spill(l, labels, with, without, what);
            if (l.size * 5 < l.design_size * 4)
                fail(what + "shrinks to " + std::to_string(l.size) + " px of its " + std::to_string(l.design_size) +
                     " to fit");
            if (l.name.ends_with("/Title")) title_room(l, nodes, what);
            if (l.on_button && !inside(drawn, l.button, 2)) fail(what + "runs outside its button");
            for (const auto& icon : l.icons)
                if (overlaps(drawn, icon, 2)) fail(what + "runs over an icon of its button");
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                if (overlaps(drawn, to_rect(labels[j].fit.drawn), 2))
                    fail(what + "overlaps \"" + labels[j].text + "\"");
            measure_contrast(l, with, without, what);
        }
    }

    const std::vector<std::string>& failures() const { return m_failures; }
    int bars_measured() const { return m_bars; }

private:
    std::string where_of(const std::string& screen) const { return m_lang + " " + screen + ": "; }

    // Ink of the label outside the lines it was laid out in: around them, clear of every other
    // label, the drawing with text and without must agree.
    void spill(const Label& l, const std::vector<Label>& labels, const std::vector<SDL_Color>& with,
               const std::vector<SDL_Color>& without, const std::string& what) {
        constexpr int reach = 60, slack = 3;
        const engine::Rect d = to_rect(l.fit.drawn);
        const int x0 = std::max(0, static_cast<int>(d.x) - reach), x1 = std::min(1080, static_cast<int>(d.x + d.w) + reach);
        const int y0 = std::max(0, static_cast<int>(d.y) - reach), y1 = std::min(1920, static_cast<int>(d.y + d.h) + reach);
        auto in = [](const engine::Rect& r, int x, int y, float pad) {
            return x >= r.x - pad && x < r.x + r.w + pad && y >= r.y - pad && y < r.y + r.h + pad;
        };
        int above = 0, below = 0, beside = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (in(d, x, y, slack) || distance(with[y * 1080 + x], without[y * 1080 + x]) < 96) continue;
                if (std::any_of(labels.begin(), labels.end(),
                                [&](const Label& o) { return &o != &l && in(to_rect(o.fit.drawn), x, y, slack); }))
                    continue;
                (y < d.y ? above : y >= d.y + d.h ? below : beside) += 1;
            }
        if (above + below + beside > 0)
            fail(what + "inks outside its laid-out lines (" + std::to_string(above) + " px above, " +
                 std::to_string(below) + " below, " + std::to_string(beside) + " beside)");
    }

    // A page title stands clear of what follows it: 40 px between its lines and the next box.
    void title_room(const Label& l, const std::vector<engine::Node*>& nodes, const std::string& what) {
        const engine::Rect d = to_rect(l.fit.drawn);
        const engine::Node* title = nullptr;
        for (engine::Node* n : nodes)
            if (n->path() == l.name) title = n;
        for (engine::Node* n : nodes) {
            if (n == title || !n->active_in_hierarchy() || !n->image() || n->image()->color().a < 0.05f) continue;
            if (title && is_inside(title, n)) continue;  // the page behind it
            engine::Rect r = n->world_rect();
            for (const engine::Node* up = n->parent(); up; up = up->parent())
                if (up->clips()) {  // only what shows of it
                    const engine::Rect c = up->world_rect();
                    const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
                    r = {x0, y0, std::min(r.x + r.w, c.x + c.w) - x0, std::min(r.y + r.h, c.y + c.h) - y0};
                }
            if (r.w <= 0 || r.h <= 0 || r.y < d.y || r.x >= d.x + d.w || r.x + r.w <= d.x) continue;
            if (r.y < d.y + d.h + 40)
                fail(what + "has " + std::to_string(static_cast<int>(r.y - d.y - d.h)) + " px above " + n->path() +
                     ", needs 40");
        }
    }

    // A bar reads by its fill against its track: the fill brighter, 3:1 or more. The track is
    // what shows where the fill is not drawn.
    void measure_bars(engine::Scene* scene, const std::vector<engine::Node*>& nodes,
                      const std::vector<render::Overlay>& overlays, const std::vector<SDL_Color>& with,
                      const std::string& where) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            engine::Node* n = nodes[i];
            engine::Image* img = n->image();
            if (!img || !img->filled() || !n->active_in_hierarchy() || img->color().a < 0.05f || covered(nodes, i))
                continue;
            const engine::Rect r = n->world_rect();
            const float fill = std::clamp(img->fill_amount(), 0.0f, 1.0f);
            if (r.w * fill < 16) continue;  // nothing filled yet to read
            const engine::Color kept = img->color();
            img->set_color({kept.r, kept.g, kept.b, 0});
            m_off->draw(scene, automation::pointers(overlays));
            const std::vector<SDL_Color> track = pixels();
            img->set_color(kept);
            // Along the middle row of the filled part, away from its rounded ends.
            std::vector<std::pair<double, double>> samples;  // (fill, track) luminance
            const int y = static_cast<int>(r.y + r.h / 2);
            for (float t = 0.2f; t <= 0.8f; t += 0.05f) {
                const float along = fill * t;
                const int x = static_cast<int>(n->mirrored() ? r.x + r.w * (1 - along) : r.x + r.w * along);
                samples.emplace_back(luminance(with[y * 1080 + x]), luminance(track[y * 1080 + x]));
            }
            std::sort(samples.begin(), samples.end());
            const auto [lf, lt] = samples[samples.size() / 2];
            ++m_bars;
            const double ratio = (std::max(lf, lt) + 0.05) / (std::min(lf, lt) + 0.05);
            std::ostringstream s;
            s.precision(3);
            s << where << "bar " << n->path() << ": ";
            if (lf <= lt) fail(s.str() + "its fill is darker than its track");
            else if (ratio < 3.0) {
                s << "fill against track " << ratio << ":1, needs 3:1";
                fail(s.str());
            }
        }
    }

    std::vector<SDL_Color> pixels() const {
        std::vector<SDL_Color> out(1080 * 1920);
        for (int y = 0; y < 1920; ++y)
            for (int x = 0; x < 1080; ++x) out[y * 1080 + x] = m_off->pixel(x, y);
        return out;
    }

    void measure_contrast(const Label& l, const std::vector<SDL_Color>& with, const std::vector<SDL_Color>& without,
                          const std::string& what) {
        const int x0 = std::max(0, static_cast<int>(l.box.x)), y0 = std::max(0, static_cast<int>(l.box.y));
        const int x1 = std::min(1080, static_cast<int>(l.box.x + l.box.w));
        const int y1 = std::min(1920, static_cast<int>(l.box.y + l.box.h));
        int strongest = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) strongest = std::max(strongest, distance(with[y * 1080 + x], without[y * 1080 + x]));
        if (strongest < 24) {
            fail(what + "draws no visible ink");
            return;
        }
        // The glyphs' solid cores, not their anti-aliased edges; a fifth of them may sit on a
        // lucky spot of a busy background, the rest must read.
        std::vector<double> ratios;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const SDL_Color a = with[y * 1080 + x], b = without[y * 1080 + x];
                if (distance(a, b) * 10 >= strongest * 9) ratios.push_back(contrast(a, b));
            }
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[ratios.size() / 5];
        const double needed = large(l.size, l.bold) ? 3.0 : 4.5;
        if (ratio < needed) {
            std::ostringstream s;
            s.precision(3);
            s << what << "contrast " << ratio << ":1, needs " << needed << ":1";
            fail(s.str());
        }
    }

    void fail(const std::string& why) { m_failures.push_back(why); }

    std::string m_lang;
    std::unique_ptr<render::Offscreen> m_off;
    std::vector<std::string> m_failures;
    int m_bars = 0;
};

std::unique_ptr<automation::Host> start(const testing_support::TempHome& home, const std::string& lang,
                                        const std::string& ads) {
    const auto o = automation::headless_options(home.path(), lang, ads, "readability");
    app::reset_app_state();
    return std::make_unique<automation::Host>(o);
}

void run(automation::Host& host, const std::string& script) {
    const auto r = automation::run_script_text(host, script, "readability");
    ASSERT_EQ(r.exit_code, 0) << r.message;
}

class Readability : public ::testing::TestWithParam<const char*> {};

TEST_P(Readability, EveryLabelOfEveryScreenFitsAndReads) {
    const std::string lang = GetParam();
    Checker checker(lang);
    testing_support::TempHome home;
    {
        auto host = start(home, lang, "consent=none");
        engine::Runtime& rt = host->runtime();
        const auto& list = rt.scene_list();
        // The splash scenes before the main one, then the main scene's panels.
        int main_index = 0;
        for (; main_index < static_cast<int>(list.size()); ++main_index) {
            rt.load_scene_now(main_index);
            if (rt.scene()->find_by_name("s1")) break;
            run(*host, "wait 0.5\n");
            checker.check(*host, "scene " + std::to_string(main_index));
        }
        run(*host, "wait 1\n");
        checker.check(*host, "s1");
        run(*host, "wait 29\nexpect panel s2\ncall SelectMod.mod1\n");
        for (int p = 2; p <= 16; ++p) {
            const std::string panel = "s" + std::to_string(p);
            if (p == 8) run(*host, "call MainController.LoadingFile\ncall MainController.showRewardedVideo\nad watch\nwait 6\n");
            else run(*host, "call MainController.Back " + panel + "\nwait 1\n");
            checker.check(*host, panel);
        }
        // The rating panel once a star is picked, and the skin pack's prompt over the first skin
        // page.
        run(*host, "call MainController.Back s7\nwait 1\ntap Stars.Market2\nwait 1\n");
        checker.check(*host, "s7 after a pick");
        run(*host, "call MainController.Back s9\nwait 1\ncall UseInGame.Ask\nwait 1\n");
        checker.check(*host, "skin pack prompt");
        // The save prompt with the item it saves: the longest skin name, then a wallpaper.
        for (const char* pick : {"skin1", "wall2"}) {
            run(*host, std::string("call MainController.Back s2\nwait 1\ncall SelectMod.") + pick +
                           "\ncall MainController.Back s15\nwait 1\n");
            checker.check(*host, std::string("s15 for ") + pick);
            run(*host, "call MainController.BackSkin\nwait 1\n");
        }
        // The check screens that installs lead through.
        for (int i = main_index + 1; i < static_cast<int>(list.size()); ++i)
            if (std::filesystem::path(list[i]).stem().string().find("check") != std::string::npos) {
                rt.load_scene_now(i);
                run(*host, "wait 0.5\n");
                checker.check(*host, "scene " + std::to_string(i));
                run(*host, "tap-node Canvas/CheckButton\nwait 2.5\n");
                checker.check(*host, "scene " + std::to_string(i) + " filling");
            }
    }
    // The ad network's own screens: both consent dialogs, an interstitial, a rewarded video.
    for (const char* zone : {"gdpr", "ccpa"}) {
        auto host = start(home, lang, std::string("consent=") + zone);
        run(*host, "wait 13\n");
        checker.check(*host, std::string("consent ") + zone);
    }
    {
        auto host = start(home, lang, "consent=none");
        run(*host, "wait 30\ntap MainController.LoadScene s3\nwait 1\ntap MainController.LoadScene s6\nwait 1\n");
        checker.check(*host, "interstitial");
        run(*host, "ad close\nwait 1\ncall MainController.LoadingFile\ncall MainController.showRewardedVideo\nwait 1\n");
        checker.check(*host, "rewarded video");
    }
    EXPECT_GT(checker.bars_measured(), 0) << "no bar was seen filled";
    std::string all;
    for (const auto& f : checker.failures()) all += f + "\n";
    EXPECT_TRUE(checker.failures().empty()) << checker.failures().size() << " problems:\n" << all;
}

// The tour that scripts/run plays, with its consent dialog, in each language: it holds in every
// one, and every picture it takes is checked as it is taken.
TEST_P(Readability, EveryScreenOfTheTourFitsAndReads) {
    const std::string lang = GetParam();
    Checker checker(lang);
    testing_support::TempHome home;
    auto host = start(home, lang, "consent=gdpr");
    std::ifstream in(std::string(PACKDECK_SOURCE_DIR) + "/product/tour.script");
    ASSERT_TRUE(in);
    std::string pending, line;
    int shots = 0;
    while (std::getline(in, line)) {
        if (line.rfind("shot ", 0) != 0) {
            pending += line + "\n";
            continue;
        }
        run(*host, pending);
        pending.clear();
        checker.check(*host, "tour " + line.substr(5));
        ++shots;
    }
    run(*host, pending);
    EXPECT_GT(shots, 30);
    std::string all;
    for (const auto& f : checker.failures()) all += f + "\n";
    EXPECT_TRUE(checker.failures().empty()) << checker.failures().size() << " problems:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, Readability, ::testing::Values("en", "ru", "es", "pt", "ar"));

}  // namespace
