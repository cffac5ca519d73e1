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
    std::vector<double> base_time, base_mem;
    for (int i = 0; i < kRuns; ++i) {
        const Drawn d = draw_page(box_full);
        base_time.push_back(d.seconds);
        base_mem.push_back(d.peak_growth_mib);
    }
    const double t_base = median(base_time), m_base = median(base_mem);
    bool ok = true;
    std::printf("\n");
    ok &= bench::table_row("add-on page's description drawn, a box-full of text",
                           bench::format("%.1f ms", t_base * 1e3) + ", " + bench::format("%.1f MiB", m_base), "-", true);
    for (const auto& l : longs) {
        std::vector<double> time, mem;
        for (int i = 0; i < kRuns; ++i) {
            const Drawn d = draw_page(l.text);
            time.push_back(d.seconds);
            mem.push_back(d.peak_growth_mib);
        }
        const double ratio = median(time) / t_base, more = median(mem) - m_base;
        ok &= bench::table_row(std::string("add-on page's description drawn, ") + l.name + ": time over a box-full's",
                               bench::format("%.2fx", ratio) + bench::format(" (%.1f ms)", median(time) * 1e3),
                               "<= 2x", ratio <= 2);
        ok &= bench::table_row(std::string("add-on page's description drawn, ") + l.name + ": peak memory over a box-full's",
                               bench::format("%+.1f MiB", more), "<= 16 MiB", more <= 16);
    }
    return ok ? 0 : 1;
}
