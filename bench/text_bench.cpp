// A long text on the add-on page: its description label (the page's own box and style) drawn
// from scratch with a 64 MiB description, of words and of one word, beside the same page with a
// box-full of text. Time and peak memory of the drawing; the text itself is the product's, in
// memory before the page opens, and is not counted. Prints its rows of scripts/bench's table and
// exits 1 when one misses.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/offscreen.hpp"
#include "support/test_runtime.hpp"
#include "table.hpp"

namespace {

// A field of /proc/self/status, in KiB.
long status_kib(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

struct Drawn {
    double seconds = 0;
    double peak_growth_mib = 0;  // the process's peak resident memory while drawing, over its memory before
};

Drawn draw_page(const std::string& description) {
    testing_support::TestRuntime t;
    t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"color": "#203040"},
      "children": [{"name": "Description", "pos": [0, -240], "size": [940, 330],
                    "text": {"text": "", "size": 34, "color": "#FFFFFF", "align": "left", "backdrop": "#0F1E31CC"}}]}})");
    t.rt.scene()->find("Canvas/Description")->text()->set_text(description);
    platform::render::Offscreen off(1080, 1920, {});
    // Drawing once first opens the fonts and the renderer's own buffers, as any page does.
    off.draw(t.rt.scene());
    platform::render::Offscreen fresh(1080, 1920, {});
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the memory now
    const long before = status_kib("VmRSS");
    const auto t0 = std::chrono::steady_clock::now();
    fresh.draw(t.rt.scene());
    Drawn d;
    d.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    d.peak_growth_mib = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
    return d;
}

std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes) s += unit;
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    constexpr int kRuns = 5;
    const std::string box_full = repeated("Block Raiders adds raids to every village. ", 320).substr(0, 320);
    struct Text {
        const char* name;
        std::string text;
    };
    const Text longs[] = {{"64 MiB of words", repeated("words ", 64u << 20)},
                          {"64 MiB without spaces", std::string(64u << 20, 'W')}};
    // Once each first, then the three in turn, so that each run finds the process as warm as the
    // others (the renderer's buffers, freed pages the allocator hands out again).
    std::vector<const std::string*> texts = {&box_full};
    for (const auto& l : longs) texts.push_back(&l.text);
    std::vector<std::vector<double>> time(texts.size()), mem(texts.size());
    for (const auto* t : texts) draw_page(*t);
    for (int i = 0; i < kRuns; ++i)
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const Drawn d = draw_page(*texts[k]);
            time[k].push_back(d.seconds);
            mem[k].push_back(d.peak_growth_mib);
        }
    const double t_base = median(time[0]), m_base = median(mem[0]);
    bool ok = true;
    std::printf("\n");
    ok &= bench::table_row("add-on page's description drawn, a box-full of text",
                           bench::format("%.1f ms", t_base * 1e3) + ", " + bench::format("%.1f MiB", m_base), "-", true);
    for (std::size_t k = 1; k < texts.size(); ++k) {
        const char* name = longs[k - 1].name;
        const double ratio = median(time[k]) / t_base, more = median(mem[k]) - m_base;
        ok &= bench::table_row(std::string("add-on page's description drawn, ") + name + ": time over a box-full's",
                               bench::format("%.2fx", ratio) + bench::format(" (%.1f ms)", median(time[k]) * 1e3),
                               "<= 2x", ratio <= 2);
        ok &= bench::table_row(std::string("add-on page's description drawn, ") + name + ": peak memory over a box-full's",
                               bench::format("%+.1f MiB", more), "<= 16 MiB", more <= 16);
    }
    return ok ? 0 : 1;
}
