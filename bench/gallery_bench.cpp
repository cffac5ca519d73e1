// Saves one picture 3000 times into one album, as a user saving the same skin again and again
// does: each save finds the next free "name (k).png". Prints the time of the saves, and the
// last thousand's time against the first thousand's: finding a free name must stay near
// constant however many pictures of that name the album holds (target: at most 1.5 times).
// Judged by the thread's CPU time: each save waits for its fsync, which on a shared disk is
// the other programs' writes more than this one's name finding.
//
// The album lives in $TMPDIR (or the system's temporary folder), like the delivery benchmark's.
#include "table.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <ctime>
#include <vector>

#include "platform/desktop/files/desktop_gallery.hpp"

int main() {
    namespace fs = std::filesystem;
    constexpr int kSaves = 3000, kThousand = 1000;
    constexpr double kMaxRatio = 1.5;
    std::string tmpl = (fs::temp_directory_path() / "packdeck-gallery-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "gallery_bench: cannot make a temporary folder\n");
        return 2;
    }
    const fs::path root = tmpl;
    platform::desktop::DesktopGallery gallery(root.string());
    const std::vector<std::uint8_t> picture(8 << 10, 0x5a);
    auto cpu_now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    std::vector<double> seconds, cpu;
    for (int i = 0; i < kSaves; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const double cpu_started = cpu_now();
        if (!gallery.save_image(picture, "Skins Minecraft", "skin.png")) {
            std::fprintf(stderr, "gallery_bench: save %d failed\n", i);
            fs::remove_all(root);
            return 2;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        cpu.push_back(cpu_now() - cpu_started);
    }
    fs::remove_all(root);
    double first = 0, last = 0, all = 0, cpu_first = 0, cpu_last = 0;
    for (int i = 0; i < kSaves; ++i) {
        all += seconds[i];
        if (i < kThousand) first += seconds[i], cpu_first += cpu[i];
        if (i >= kSaves - kThousand) last += seconds[i], cpu_last += cpu[i];
    }
    const double ratio = cpu_first > 0 ? cpu_last / cpu_first : 0;
    std::printf("%d saves of one picture: %.2f s in all; the first thousand %.2f s, the last %.2f s (wall)\n", kSaves,
                all, first, last);
    const bool ok = cpu_first > 0 && ratio <= kMaxRatio;
    bench::table_row("gallery: the 3rd thousand saves of one name against the 1st, CPU",
                     bench::format("%.3f s", cpu_last) + " / " + bench::format("%.3f s", cpu_first) + " = " +
                         bench::format("%.2fx", ratio),
                     bench::format("<= %.1fx", kMaxRatio), ok);
    return ok ? 0 : 1;
}
