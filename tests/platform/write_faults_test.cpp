// The writes that matter, tried under the faults a device meets: the delivery of an add-on into
// private storage, a picture saved to the gallery, and a file replaced whole (the kept consent
// answer, a picture written). Faults: a full disk, a read-only folder, a file where a folder
// should be, a symlink at the target, a filesystem that cannot rename without replacing, a write
// cut off by the file-size limit, a process killed mid-write. After each, no partial file stands
// under a final name, an earlier good copy survives, and no temporary stays behind once the next
// write (or the next start) has run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <thread>
#include <atomic>
#include <chrono>

#include "engine/main_queue.hpp"
#include "platform/local_ads/consent_store.hpp"
#include "platform/desktop/files/desktop_gallery.hpp"
#include "platform/desktop/files/file_assets.hpp"
#include "platform/posix/posix_io.hpp"
#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using platform::posix::io;
using platform::posix::IoCalls;
using testing_support::read_file;
using testing_support::TempHome;

// Replaces one low-level call for the scope's life.
template <class F>
class Swap {
public:
    Swap(F& slot, F with) : m_slot(slot), m_saved(slot) { m_slot = with; }
    ~Swap() { m_slot = m_saved; }

private:
    F& m_slot;
    F m_saved;
};

// The file-size limit set low, with SIGXFSZ ignored so a write past it fails with EFBIG rather
// than killing the process: a disk that fills mid-write, which also binds root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit r = m_saved;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    sighandler_t m_handler;
};

std::string pattern(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    std::minstd_rand r(seed);
    for (auto& c : s) c = static_cast<char>(r());
    return s;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

int temporaries_in(const fs::path& dir) {
    int n = 0;
    for (const auto& name : names_in(dir)) n += name[0] == '.';
    return n;
}

bool running_as_root() { return ::geteuid() == 0; }

void say(const std::string& what) { std::cout << "[ fault    ] " << what << std::endl; }

// ---- the delivery into private storage ----

struct DeliveryRig {
    TempHome home;
    fs::path data = home.path() / "data";
    fs::path target = data / "block_raiders.mcaddon";
    std::string fresh = pattern(3 << 20, 1);
    fs::path source = home.write("assets/block_raiders.mcaddon", fresh);

    DeliveryRig() { home.write("data/block_raiders.mcaddon", "earlier good copy"); }
    platform::posix::CopyFailure deliver() { return platform::posix::atomic_copy_file(source, target); }
    // The earlier copy is as it was and nothing else is in the folder.
    void expect_earlier_copy_only() const {
        EXPECT_EQ(read_file(target), "earlier good copy");
        EXPECT_EQ(names_in(data), std::set<std::string>{"block_raiders.mcaddon"}) << "a temporary was left";
    }
};

// A delivery whose owner left while its copy ran (the panel left, the scene changed) keeps the
// earlier copy: the owner is asked again before the rename.
namespace abandon {
std::atomic<bool> copying{false};
std::atomic<bool> go{false};
ssize_t (*real_copy)(int, int, std::size_t) = nullptr;
ssize_t held_copy(int in, int out, std::size_t size) {
    copying = true;
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return real_copy(in, out, size);
}
}  // namespace abandon

TEST(DeliveryFaults, ADeliveryAbandonedWhileItsCopyRunsKeepsTheEarlierCopy) {
    {
        DeliveryRig r;  // asked after the copy: not wanted any more
        int asked = 0;
        const auto failure = platform::posix::atomic_copy_file(r.source, r.target, [&] {
            ++asked;
            EXPECT_EQ(names_in(r.data).size(), 2u) << "asked once the temporary is complete, beside the earlier copy";
            return false;
        });
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(failure.abandoned);
        EXPECT_TRUE(failure.text.empty()) << failure.text;
        r.expect_earlier_copy_only();
        EXPECT_FALSE(platform::posix::atomic_copy_file(r.source, r.target, [] { return true; }).abandoned);
        EXPECT_EQ(read_file(r.target), r.fresh);
    }
    {
        DeliveryRig r;  // through the assets service: the request released while the copy runs
        engine::MainQueue queue;
        IoCalls saved = io();
        abandon::real_copy = saved.copy_range;
        abandon::copying = false;
        abandon::go = false;
        io().copy_range = abandon::held_copy;
        {
            platform::desktop::FileAssets assets(queue);
            auto request = assets.copy_to_file(r.source.string(), r.target.string());
            while (!abandon::copying) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            request.reset();
            abandon::go = true;
        }  // the service ends after its job
        io() = saved;
        r.expect_earlier_copy_only();
        EXPECT_TRUE(queue.take_due().empty()) << "an abandoned copy reports nothing";
    }
}

TEST(DeliveryFaults, AWriteCutOffByTheFileSizeLimitKeepsTheEarlierCopy) {
    DeliveryRig r;
    {
        FileSizeLimit limit(1 << 20);
        const auto failure = r.deliver();
        EXPECT_TRUE(failure.writing) << failure.text;
    }
    r.expect_earlier_copy_only();
    EXPECT_TRUE(r.deliver().text.empty());
    EXPECT_EQ(read_file(r.target), r.fresh);
}

TEST(DeliveryFaults, AReadOnlyFolderIsRefusedWithoutAPartialFile) {
    DeliveryRig r;
    if (running_as_root()) {
        // Root writes into any folder: the refusal comes from the filesystem instead.
        say("as root a read-only folder is made through the I/O seam (EACCES from the temporary's creation)");
        Swap<decltype(IoCalls::make_temp)> refuse(io().make_temp, [](char*, int) { return errno = EACCES, -1; });
        EXPECT_TRUE(r.deliver().writing);
    } else {
        fs::permissions(r.data, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_TRUE(r.deliver().writing);
        fs::permissions(r.data, fs::perms::owner_all);
    }
    r.expect_earlier_copy_only();
}

TEST(DeliveryFaults, AFileWhereTheFolderShouldBeAndASymlinkAtTheTarget) {
    DeliveryRig r;
    const fs::path not_a_folder = r.home.write("data2", "a file, not a folder");
    EXPECT_TRUE(platform::posix::atomic_copy_file(r.source, not_a_folder / "x.mcaddon").writing);
    EXPECT_EQ(read_file(not_a_folder), "a file, not a folder");

    // A symlink at the target is replaced as a name; what it points at is never written.
    const fs::path victim = r.home.write("victim.txt", "not ours");
    fs::remove(r.target);
    fs::create_symlink(victim, r.target);
    EXPECT_TRUE(r.deliver().text.empty());
    EXPECT_EQ(read_file(victim), "not ours");
    EXPECT_FALSE(fs::is_symlink(r.target));
    EXPECT_EQ(read_file(r.target), r.fresh);
}

// A child delivers over and over and is killed at a random moment. The target is always the
// earlier copy or the whole new one; what the killed copy left goes with the next delivery.
TEST(DeliveryFaults, AKilledDeliveryLeavesAWholeTargetAndTheNextOneCleansUp) {
    const unsigned seed = std::random_device{}();
    std::minstd_rand rng(seed);
    int left_behind = 0;
    constexpr int kRounds = 20;
    DeliveryRig r;
    r.fresh = pattern(16 << 20, 2);
    r.home.write("assets/block_raiders.mcaddon", r.fresh);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        r.home.write("data/block_raiders.mcaddon", "earlier good copy");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) platform::posix::atomic_copy_file(r.source, r.target);
        }
        ::usleep(static_cast<useconds_t>(rng() % 30000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = read_file(r.target);
        EXPECT_TRUE(now == "earlier good copy" || now == r.fresh) << "a partial file under the final name";
        left_behind += temporaries_in(r.data);
        ASSERT_TRUE(r.deliver().text.empty());
        EXPECT_EQ(names_in(r.data), std::set<std::string>{"block_raiders.mcaddon"});
    }
    say("delivery killed " + std::to_string(kRounds) + " times: " + std::to_string(left_behind) +
        " left a temporary, each removed by the next delivery; the target was always whole");
}

// A sweep takes only what carries our own prefix and suffix: the user's hidden files, however
// much they look like a temporary (rsync's, an editor's, a backup tool's ".NAME.XXXXXX"), stay.
TEST(StaleTemporaries, OnlyOurUnheldTemporariesGo) {
    TempHome home;
    const fs::path dir = home.path();
    struct Case {
        const char* name;
        bool goes_for_a_mcpack;  // by the sweep before a write of a.mcpack
        bool goes_at_start;      // by the start-up sweep, of any name
    };
    const Case cases[] = {
        {".packdeck-a.mcpack.Ab12Cd.packdeck-tmp", true, true},
        {".packdeck-b.png.zzzzzz.packdeck-tmp", false, true},  // another target's: left to its own writes
        {".a.mcpack.Ab12Cd", false, false},                    // the shape other programs use
        {".holiday.backup", false, false},
        {".notes.a1B2c3", false, false},
        {".bashrc.backup", false, false},
        {".packdeck-a.mcpack.Ab12Cd", false, false},           // no suffix
        {"packdeck-a.mcpack.Ab12Cd.packdeck-tmp", false, false},
        {".packdeck-.Ab12Cd.packdeck-tmp", false, false},      // no name
        {".packdeck-a.mcpack.Ab-2Cd.packdeck-tmp", false, false},
        {".packdeck-a.mcpack.Ab12Cd7.packdeck-tmp", false, false},
        {".packdeck-a.mcpack.packdeck-claim", false, false},   // a claim's mark is the gallery's
        {"a.mcpack", false, false},
    };
    for (const auto& c : cases) home.write(c.name, "x");
    platform::posix::TempFile live(dir.string(), "a.mcpack");  // a writer at work
    ASSERT_TRUE(live.ok());
    EXPECT_TRUE(platform::posix::is_our_temporary(fs::path(live.path()).filename().string(), "a.mcpack"));
    EXPECT_EQ(platform::posix::remove_stale_temporaries(dir.string(), "a.mcpack"), 1);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.goes_for_a_mcpack) << c.name;
    EXPECT_TRUE(fs::exists(live.path())) << "a live writer's file is left alone";
    EXPECT_EQ(platform::posix::remove_stale_temporaries(dir.string()), 1);  // the start-up sweep
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.goes_at_start) << c.name;
    EXPECT_TRUE(fs::exists(live.path()));
}

TEST(StaleTemporaries, TheProgramSweepsPrivateStorageAtStart) {
    TempHome home;
    const fs::path data = home.path() / "data";
    home.write("data/.packdeck-block_raiders.mcaddon.Xy12Zw.packdeck-tmp", std::string(1 << 20, 'x'));
    home.write("data/keep.txt", "ours, not a temporary");
    home.write("data/.bashrc.backup", "the user's");
    home.write("data/.block_raiders.mcaddon.Xy12Zw", "not of our naming");
    const auto script = home.write("s.script", "wait 1\n");
    const auto r = testing_support::run_packdeck(
        home, {"--headless", "--script", script.string(), "--data-dir", data.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(names_in(data), (std::set<std::string>{"keep.txt", ".bashrc.backup", ".block_raiders.mcaddon.Xy12Zw"}));
}

// ---- a file replaced whole: the kept consent answer, a picture written ----

// The writers of the one replace recipe, each over an earlier good file of its own.
struct Replacer {
    const char* what;
    const char* name;
    mode_t mode;
    std::function<bool(const fs::path&)> write;  // true when it reports success
    std::string (*written)();                    // what a successful write leaves
};

std::string consent_text() {
    return "IABTCF_CmpSdkID=4095\nIABTCF_PolicyVersion=4\nIABTCF_gdprApplies=1\nIABTCF_TCString=CQ\n"
           "LocalConsent_Zone=gdpr\nLocalConsent_Accepted=1\nLocalConsent_AnsweredAt=1780000000\n";
}
std::string picture_bytes() { return pattern(256 << 10, 4); }

const std::vector<Replacer>& replacers() {
    static const std::vector<Replacer> all = {
        {"the kept consent answer", "consent.ini", 0600,
         [](const fs::path& path) {
             platform::local_ads::StoredConsent r;
             r.tc_string = "CQ";
             r.cmp_id = 4095;
             r.policy_version = 4;
             r.zone = platform::ConsentZone::Gdpr;
             r.accepted = true;
             r.answered_at = 1780000000;
             return platform::local_ads::write_stored_consent(path.string(), r);
         },
         consent_text},
        {"a picture written", "main_s1_en.png", 0644,
         [](const fs::path& path) {
             const std::string bytes = picture_bytes();
             return platform::posix::replace_file(path.string(), bytes).empty();
         },
         picture_bytes},
    };
    return all;
}

TEST(ReplaceFaults, AWholeReplaceIsFlushedTakesItsModeAndTheLeftoversOfAKilledOne) {
    for (const auto& w : replacers()) {
        SCOPED_TRACE(w.what);
        TempHome home;
        const fs::path target = home.write(std::string("dir/") + w.name, "an earlier good file");
        home.write(std::string("dir/.packdeck-") + w.name + ".Ab12Cd.packdeck-tmp", "what a killed write left");
        static int flushes;
        flushes = 0;
        Swap<decltype(IoCalls::fsync)> count(io().fsync, [](int fd) { return ++flushes, ::fsync(fd); });
        ASSERT_TRUE(w.write(target));
        EXPECT_EQ(flushes, 2) << "the file and its folder";
        EXPECT_EQ(read_file(target), w.written());
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, w.mode);
        EXPECT_EQ(names_in(target.parent_path()), std::set<std::string>{w.name});
    }
}

// The rename is done when the folder's flush fails: the file is whole, but the failure is said,
// since a power cut could still take the new name away.
TEST(ReplaceFaults, AFolderFlushThatFailsIsReportedOverAWholeFile) {
    TempHome home;
    const fs::path target = home.write("dir/main_s1_en.png", "an earlier good file");
    static int flushes;
    flushes = 0;
    Swap<decltype(IoCalls::fsync)> second_fails(io().fsync, [](int fd) {
        return ++flushes == 2 ? (errno = EIO, -1) : ::fsync(fd);
    });
    const std::string error = platform::posix::replace_file(target.string(), picture_bytes());
    EXPECT_NE(error.find("Cannot flush " + target.parent_path().string()), std::string::npos) << error;
    EXPECT_EQ(read_file(target), picture_bytes());
    EXPECT_EQ(names_in(target.parent_path()), std::set<std::string>{"main_s1_en.png"});
}

// ---- every writer under every fault ----

// Each writer over an earlier good file of its own, under each fault of the calls beneath it: the
// failure is said, the earlier file stays as it was, and nothing else is left in its folder.
TEST(WriteFaults, EachFailedWriteIsSaidAndKeepsTheEarlierFileAlone) {
    struct Writer {
        const char* what;
        const char* target;  // in the home
        bool flushes;        // a delivery is copied afresh on every install, without a flush
        // "" when it reported success, else what it said
        std::function<std::string(TempHome&, const fs::path& target)> write;
    };
    auto said = [](bool ok) { return ok ? std::string() : std::string("failed"); };
    const std::vector<Writer> writers = {
        {"the delivery into private storage", "data/block_raiders.mcaddon", false,
         [](TempHome& home, const fs::path& target) {
             const fs::path source = home.write("assets/block_raiders.mcaddon", pattern(3 << 20, 1));
             const auto failure = platform::posix::atomic_copy_file(source, target);
             if (failure.text.empty()) return std::string();
             EXPECT_TRUE(failure.writing) << failure.text;
             EXPECT_NE(failure.text.find(target.string()), std::string::npos) << failure.text;
             return failure.text;
         }},
        {replacers()[0].what, "dir/consent.ini", true,
         [&](TempHome&, const fs::path& target) { return said(replacers()[0].write(target)); }},
        {replacers()[1].what, "dir/main_s1_en.png", true,
         [&](TempHome&, const fs::path& target) { return said(replacers()[1].write(target)); }},
        {"a picture saved to the gallery", "Pictures/Skins Minecraft/skin.png", true,
         [&](TempHome& home, const fs::path&) {
             platform::desktop::DesktopGallery gallery{(home.path() / "Pictures").string()};
             const std::string picture = pattern(1 << 20, 3);
             return said(gallery.save_image({picture.begin(), picture.end()}, "Skins Minecraft", "skin.png"));
         }},
    };
    struct Fault {
        const char* what;
        bool needs_flush;  // only a writer that flushes meets it
        std::function<void()> arm;  // io() is put back after each write
    };
    auto enospc_write = [](int, const void*, std::size_t) -> ssize_t { return errno = ENOSPC, -1; };
    auto eio_rename = [](const char*, const char*) { return errno = EIO, -1; };
    const std::vector<Fault> faults = {
        {"full disk", false,
         [&] {
             io().copy_range = [](int, int, std::size_t) -> ssize_t { return errno = ENOSPC, -1; };
             io().write = enospc_write;
         }},
        {"full disk after a copy the kernel cannot make", false,
         [&] {
             io().copy_range = [](int, int, std::size_t) -> ssize_t { return errno = EXDEV, -1; };
             io().write = enospc_write;
         }},
        {"flush fails", true, [] { io().fsync = [](int) { return errno = EIO, -1; }; }},
        {"read-only filesystem", false, [] { io().make_temp = [](char*, int) { return errno = EROFS, -1; }; }},
        {"rename refused", false, [&] { io().rename = eio_rename, io().rename_noreplace = eio_rename; }},
        {"no rename flag, then the rename over the claim refused", false,
         [&] {
             io().rename_noreplace = [](const char*, const char*) { return errno = EINVAL, -1; };
             io().rename = eio_rename;
         }},
    };
    const IoCalls saved = io();
    for (const auto& w : writers)
        for (const auto& f : faults) {
            if (f.needs_flush && !w.flushes) continue;
            SCOPED_TRACE(std::string(w.what) + ", " + f.what);
            TempHome home;
            const fs::path target = home.write(w.target, "an earlier good file");
            f.arm();
            const std::string failure = w.write(home, target);
            io() = saved;
            EXPECT_NE(failure, "") << "a failed write reported as done";
            EXPECT_EQ(read_file(target), "an earlier good file");
            EXPECT_EQ(names_in(target.parent_path()), std::set<std::string>{target.filename().string()})
                << "a temporary or a claim was left";
        }
}

// ---- the picture saved to the gallery ----

struct GalleryRig {
    TempHome home;
    fs::path root = home.path() / "Pictures";
    fs::path album = root / "Skins Minecraft";
    platform::desktop::DesktopGallery gallery{root.string()};
    std::string picture = pattern(1 << 20, 3);
    std::vector<std::uint8_t> bytes{picture.begin(), picture.end()};

    GalleryRig() { home.write("Pictures/Skins Minecraft/skin.png", "an earlier picture"); }
    bool save() { return gallery.save_image(bytes, "Skins Minecraft", "skin.png"); }
    void expect_unchanged() const {
        EXPECT_EQ(read_file(album / "skin.png"), "an earlier picture");
        EXPECT_EQ(names_in(album), std::set<std::string>{"skin.png"}) << "a temporary or a claim was left";
    }
};

// Filesystems that refuse hard links (FAT, exFAT, many FUSE mounts) are no obstacle: the
// picture is published by a rename that does not replace, or, where even that flag is refused,
// by claiming the name first. Either way an existing picture keeps its name and bytes.
TEST(GalleryFaults, WithoutTheNoReplaceRenameAPictureIsStillSavedBesideTheExistingOne) {
    GalleryRig r;
    Swap<decltype(IoCalls::rename_noreplace)> no_flag(io().rename_noreplace,
                                                       [](const char*, const char*) { return errno = EINVAL, -1; });
    ASSERT_TRUE(r.save());
    ASSERT_TRUE(r.save());
    EXPECT_EQ(read_file(r.album / "skin.png"), "an earlier picture");
    EXPECT_EQ(read_file(r.album / "skin (1).png"), r.picture);
    EXPECT_EQ(read_file(r.album / "skin (2).png"), r.picture);
    EXPECT_EQ(r.gallery.last_saved(), (r.album / "skin (2).png").string());
    EXPECT_EQ(temporaries_in(r.album), 0);
}

TEST(GalleryFaults, CutOffReadOnlyFileForAFolderAndASymlinkAtTheName) {
    {
        GalleryRig r;
        FileSizeLimit limit(64 << 10);
        EXPECT_FALSE(r.save());
        r.expect_unchanged();
    }
    {
        GalleryRig r;
        if (running_as_root()) {
            say("as root a read-only album is made through the I/O seam (EACCES from the temporary's creation)");
            Swap<decltype(IoCalls::make_temp)> refuse(io().make_temp, [](char*, int) { return errno = EACCES, -1; });
            EXPECT_FALSE(r.save());
        } else {
            fs::permissions(r.album, fs::perms::owner_read | fs::perms::owner_exec);
            EXPECT_FALSE(r.save());
            fs::permissions(r.album, fs::perms::owner_all);
        }
        r.expect_unchanged();
    }
    {
        GalleryRig r;
        r.home.write("Pictures/Wallpapers", "a file where an album should be");
        EXPECT_FALSE(r.gallery.save_image(r.bytes, "Wallpapers", "wall.png"));
        EXPECT_EQ(read_file(r.root / "Wallpapers"), "a file where an album should be");
    }
    {
        // A symlink at the name counts as a picture that is there: it is neither followed nor
        // replaced, and the new picture takes the next name.
        GalleryRig r;
        const fs::path victim = r.home.write("victim.png", "not ours");
        fs::remove(r.album / "skin.png");
        fs::create_symlink(victim, r.album / "skin.png");
        ASSERT_TRUE(r.save());
        EXPECT_EQ(read_file(victim), "not ours");
        EXPECT_TRUE(fs::is_symlink(r.album / "skin.png"));
        EXPECT_EQ(read_file(r.album / "skin (1).png"), r.picture);
    }
}

// A picture reported saved survives a power cut: its bytes are flushed before it gets its
// name, and the album's entry for it is flushed before the save says so.
TEST(GalleryFaults, ASaveFlushesThePictureThenTheAlbumBeforeItReturns) {
    static std::vector<std::string> events;
    events.clear();
    GalleryRig r;
    Swap<decltype(IoCalls::fsync)> fsync(io().fsync, [](int fd) {
        char path[4096] = {};
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
        events.push_back("flush " + fs::path(std::string(path, n > 0 ? n : 0)).filename().string());
        return ::fsync(fd);
    });
    static const auto real_publish = io().rename_noreplace;
    Swap<decltype(IoCalls::rename_noreplace)> publish(io().rename_noreplace, [](const char* from, const char* to) {
        events.push_back("publish " + fs::path(to).filename().string());
        return real_publish(from, to);
    });
    ASSERT_TRUE(r.save());
    ASSERT_EQ(events.size(), 3u) << testing::PrintToString(events);
    EXPECT_EQ(events[0].rfind("flush .packdeck-skin.png.", 0), 0u) << events[0];
    EXPECT_EQ(events[1], "publish skin (1).png");  // skin.png is taken
    EXPECT_EQ(events[2], "flush Skins Minecraft");

    // A new album's own entry is flushed in the root too.
    events.clear();
    ASSERT_TRUE(r.gallery.save_image(r.bytes, "Wallpapers", "wall.png"));
    EXPECT_EQ(events.front(), "flush Pictures") << testing::PrintToString(events);
    EXPECT_EQ(events.back(), "flush Wallpapers");
}

// A filesystem without modes refuses to change one (FUSE FAT: ENOSYS; kernel FAT without
// `quiet`: EPERM). Its files are readable as they are, so delivery and save go on; any other
// failure to set the mode still fails the write.
TEST(ModelessFilesystems, ARefusedModeChangeIsNoWriteFailure) {
    struct Case {
        int error;
        bool tolerated;
    };
    const Case cases[] = {{EPERM, true}, {ENOSYS, true}, {EOPNOTSUPP, true}, {EIO, false}, {EROFS, false}};
    static int refusal = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        refusal = c.error;
        Swap<decltype(IoCalls::fchmod)> refuse(io().fchmod, [](int, mode_t) { return errno = refusal, -1; });
        DeliveryRig d;
        const auto failure = d.deliver();
        GalleryRig g;
        const bool saved = g.save();
        if (c.tolerated) {
            EXPECT_TRUE(failure.text.empty()) << failure.text;
            EXPECT_EQ(read_file(d.target), d.fresh);
            EXPECT_TRUE(saved);
            EXPECT_EQ(read_file(g.album / "skin (1).png"), g.picture);
        } else {
            EXPECT_TRUE(failure.writing);
            d.expect_earlier_copy_only();
            EXPECT_FALSE(saved);
            g.expect_unchanged();
        }
    }
}

// Also where the rename flag is refused and a name is claimed first: no claim a kill left stays
// empty under a picture's name once the next run's first save has run.
TEST(GalleryFaults, AKilledSaveNeverLeavesAPartialPictureAndTheNextSaveCleansUp) {
    const unsigned seed = std::random_device{}();
    std::minstd_rand rng(seed);
    constexpr int kRounds = 20;
    IoCalls saved = io();
    for (const bool claims : {false, true}) {
        if (claims) io().rename_noreplace = [](const char*, const char*) { return errno = EINVAL, -1; };
        int left_behind = 0, empty_claims = 0;
        GalleryRig r;
        r.picture = pattern(2 << 20, 4);
        r.bytes.assign(r.picture.begin(), r.picture.end());
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) +
                         (claims ? ", claiming names" : ""));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) _exit(r.save() ? 0 : 1);
            ::usleep(static_cast<useconds_t>(rng() % 20000));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            left_behind += temporaries_in(r.album);
            // Until the next save, a claim may stand empty; a part of a picture never does.
            for (const auto& name : names_in(r.album)) {
                if (name[0] == '.' || name == "skin.png") continue;
                const std::string now = read_file(r.album / name);
                ASSERT_TRUE(now == r.picture || (claims && now.empty())) << name << " is not a whole picture";
                empty_claims += now.empty();
            }
            EXPECT_EQ(read_file(r.album / "skin.png"), "an earlier picture");
            platform::desktop::DesktopGallery next_run{r.root.string()};
            ASSERT_TRUE(next_run.save_image(r.bytes, "Skins Minecraft", "skin.png"));
            EXPECT_EQ(temporaries_in(r.album), 0);
            for (const auto& name : names_in(r.album)) {
                if (name != "skin.png") {
                    ASSERT_EQ(read_file(r.album / name), r.picture) << name << " is not a whole picture";
                }
                if (name != "skin.png") fs::remove(r.album / name);
            }
        }
        say(std::string("gallery save killed ") + std::to_string(kRounds) + " times" +
            (claims ? " while claiming names" : "") + ": " + std::to_string(left_behind) + " left a temporary and " +
            std::to_string(empty_claims) + " an empty claim, each removed by the next save; no partial picture, none replaced");
    }
    io() = saved;
}

}  // namespace

namespace {

// ---- concurrent runs and claims ----

// Another run's sweep of the album, run from inside our own temporary's creation: between making
// the file and locking it, which is where a sweep once took a live temporary for a dead one's.
TEST(ConcurrentRuns, ASweepWhileATemporaryIsMadeLeavesIt) {
    static int swept = -1;
    static const auto real_make_temp = io().make_temp;
    static std::string album;
    Swap<decltype(IoCalls::make_temp)> sweep_between(io().make_temp, [](char* path, int suffix) {
        const int fd = real_make_temp(path, suffix);
        swept = platform::posix::remove_stale_temporaries(album);
        return fd;
    });
    GalleryRig r;
    album = r.album.string();
    ASSERT_TRUE(r.save());
    EXPECT_EQ(swept, -1) << "the sweep is told the folder is busy";
    EXPECT_EQ(read_file(r.album / "skin (1).png"), r.picture);

    DeliveryRig d;
    album = d.data.string();
    EXPECT_TRUE(d.deliver().text.empty());
    EXPECT_EQ(read_file(d.target), d.fresh);
}

// Processes saving the same picture into one album at once, each sweeping the album first as
// every save does: every save lands, each under a name of its own, and nothing is left.
TEST(ConcurrentRuns, SavesFromManyProcessesAllLandUnderNamesOfTheirOwn) {
    constexpr int kProcesses = 8, kSaves = 12;
    GalleryRig r;
    r.picture = pattern(64 << 10, 5);
    r.bytes.assign(r.picture.begin(), r.picture.end());
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) failed += !r.save();
            _exit(failed);
        }
        children.push_back(child);
    }
    int failed = 0;
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        failed += WIFEXITED(status) ? WEXITSTATUS(status) : kSaves;
    }
    EXPECT_EQ(failed, 0);
    const auto names = names_in(r.album);
    EXPECT_EQ(names.size(), 1u + kProcesses * kSaves) << testing::PrintToString(names);
    for (const auto& name : names)
        if (name != "skin.png") {
            EXPECT_EQ(read_file(r.album / name), r.picture) << name;
        }
    say(std::to_string(kProcesses * kSaves) + " saves from " + std::to_string(kProcesses) +
        " processes at once: " + std::to_string(failed) + " failed");
}

// Without a rename that refuses to replace, a save claims the name with an empty file first. A
// save killed between the claim and the rename leaves the claim and its mark; the next save
// removes both, while a user's own empty file of such a name stays.
TEST(EmptyClaims, AClaimAKilledSaveLeftIsRemovedAndAUsersEmptyFileStays) {
    GalleryRig r;
    Swap<decltype(IoCalls::rename_noreplace)> no_flag(io().rename_noreplace,
                                                       [](const char*, const char*) { return errno = EINVAL, -1; });
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        io().rename = [](const char*, const char*) -> int { _exit(9); };  // killed right after the claim
        _exit(r.save() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    ASSERT_TRUE(fs::exists(r.album / "skin (1).png"));
    ASSERT_EQ(fs::file_size(r.album / "skin (1).png"), 0u) << "the claim is there, empty";

    ASSERT_TRUE(r.save());
    EXPECT_EQ(read_file(r.album / "skin (1).png"), r.picture) << "the empty claim went and the name was free";
    EXPECT_EQ(names_in(r.album), (std::set<std::string>{"skin.png", "skin (1).png"}));

    // A user's empty file, older than a mark planted beside it, is the user's.
    r.home.write("Pictures/Skins Minecraft/skin (2).png", "");
    fs::last_write_time(r.album / "skin (2).png", fs::file_time_type::clock::now() - std::chrono::hours(1));
    r.home.write("Pictures/Skins Minecraft/.packdeck-skin (2).png.packdeck-claim", "");
    platform::desktop::DesktopGallery next_run{r.root.string()};
    ASSERT_TRUE(next_run.save_image(r.bytes, "Skins Minecraft", "skin.png"));
    EXPECT_TRUE(fs::exists(r.album / "skin (2).png"));
    EXPECT_EQ(fs::file_size(r.album / "skin (2).png"), 0u);
    EXPECT_EQ(read_file(r.album / "skin (3).png"), r.picture);
    EXPECT_EQ(temporaries_in(r.album), 0) << "the mark went";
}

// The three lines the claim sweep's safety rests on, each against what would be lost without it.
// A dead mark (its save was killed) beside a picture that is not empty: the picture is the
// user's or another save's whole work, and stays however new it is.
TEST(EmptyClaims, APictureBesideADeadClaimIsNotEmptyAndStays) {
    GalleryRig r;
    r.home.write("Pictures/Skins Minecraft/.packdeck-skin (1).png.packdeck-claim", "");
    r.home.write("Pictures/Skins Minecraft/skin (1).png", "a whole picture");
    fs::last_write_time(r.album / "skin (1).png", fs::file_time_type::clock::now() + std::chrono::minutes(1));
    ASSERT_TRUE(r.save());
    EXPECT_EQ(read_file(r.album / "skin (1).png"), "a whole picture");
    EXPECT_EQ(read_file(r.album / "skin (2).png"), r.picture);
    EXPECT_FALSE(fs::exists(r.album / ".packdeck-skin (1).png.packdeck-claim")) << "the dead mark went";
}

// A save that lives holds its mark locked: another run's sweep leaves the mark and the empty
// claim beside it, which the live save is about to rename its picture over.
TEST(EmptyClaims, ALiveSavesLockedClaimAndItsMarkStay) {
    GalleryRig r;
    const std::string mark = (r.album / ".packdeck-skin (1).png.packdeck-claim").string();
    const int held = platform::posix::create_locked(r.album.string(), mark, 0600);
    ASSERT_GE(held, 0);
    r.home.write("Pictures/Skins Minecraft/skin (1).png", "");  // the live save's claim
    platform::desktop::DesktopGallery other_run{r.root.string()};
    ASSERT_TRUE(other_run.save_image(r.bytes, "Skins Minecraft", "skin.png"));
    EXPECT_TRUE(fs::exists(mark));
    EXPECT_TRUE(fs::exists(r.album / "skin (1).png")) << "a live claim was swept";
    EXPECT_EQ(read_file(r.album / "skin (2).png"), r.picture);
    ::close(held);
    ::unlink(mark.c_str());
}

// Where the rename cannot refuse to replace, the claim is made with O_EXCL: a picture another
// run put under the name after this save found it free, just before the claim, is never taken
// over; the save goes to the next name.
TEST(EmptyClaims, ANameThatAppearsJustBeforeTheClaimIsNeverTaken) {
    static std::string raced;
    static const auto real_open = io().open;
    GalleryRig r;
    raced = (r.album / "skin (1).png").string();
    Swap<decltype(IoCalls::rename_noreplace)> no_flag(io().rename_noreplace,
                                                       [](const char*, const char*) { return errno = EINVAL, -1; });
    Swap<decltype(IoCalls::open)> race(io().open, [](const char* path, int flags, mode_t mode) {
        if (path == raced && (flags & O_CREAT)) {
            raced.clear();  // once
            const int other = real_open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            EXPECT_TRUE(platform::posix::write_all(other, "another run's picture", 21));
            ::close(other);
        }
        return real_open(path, flags, mode);
    });
    ASSERT_TRUE(r.save());
    EXPECT_TRUE(raced.empty()) << "the claim was not made through the seam";
    EXPECT_EQ(read_file(r.album / "skin (1).png"), "another run's picture");
    EXPECT_EQ(read_file(r.album / "skin (2).png"), r.picture);
    EXPECT_EQ(r.gallery.last_saved(), (r.album / "skin (2).png").string());
    EXPECT_EQ(temporaries_in(r.album), 0);
}

// A run sweeps an album once, at its first save there: what a save killed meanwhile in another
// run stays for the next run, and the sweep costs nothing per save.
TEST(EmptyClaims, AnAlbumIsSweptAtARunsFirstSaveThere) {
    GalleryRig r;
    r.home.write("Pictures/Skins Minecraft/.packdeck-wall.png.Ab12Cd.packdeck-tmp", "left by a killed save");
    // The album is the user's: what other programs left in it is theirs.
    for (const char* users : {".holiday.backup", ".notes.a1B2c3", ".wall.png.Ab12Cd", ".skin.png.claim"})
        r.home.write(std::string("Pictures/Skins Minecraft/") + users, "the user's");
    ASSERT_TRUE(r.save());
    EXPECT_FALSE(fs::exists(r.album / ".packdeck-wall.png.Ab12Cd.packdeck-tmp")) << "any name's temporaries go";
    for (const char* users : {".holiday.backup", ".notes.a1B2c3", ".wall.png.Ab12Cd", ".skin.png.claim"})
        EXPECT_EQ(read_file(r.album / users), "the user's") << users;
    r.home.write("Pictures/Skins Minecraft/.packdeck-skin.png.Zz98Yx.packdeck-tmp", "left meanwhile");
    ASSERT_TRUE(r.save());
    EXPECT_TRUE(fs::exists(r.album / ".packdeck-skin.png.Zz98Yx.packdeck-tmp"));
    platform::desktop::DesktopGallery next_run{r.root.string()};
    ASSERT_TRUE(next_run.save_image(r.bytes, "Skins Minecraft", "skin.png"));
    EXPECT_FALSE(fs::exists(r.album / ".packdeck-skin.png.Zz98Yx.packdeck-tmp"));
}

// The free name is found in a few looks, not one per picture already there: the 301st save of
// one picture publishes at its first try.
TEST(Naming, AFreeNameIsFoundWithoutTryingEveryTakenOne) {
    static int attempts = 0;
    static const auto real_publish = io().rename_noreplace;
    GalleryRig r;
    r.bytes = {1, 2, 3};
    for (int k = 1; k <= 299; ++k) r.home.write("Pictures/Skins Minecraft/skin (" + std::to_string(k) + ").png", "x");
    Swap<decltype(IoCalls::rename_noreplace)> count(io().rename_noreplace, [](const char* from, const char* to) {
        ++attempts;
        return real_publish(from, to);
    });
    ASSERT_TRUE(r.save());
    EXPECT_EQ(r.gallery.last_saved(), (r.album / "skin (300).png").string());
    EXPECT_EQ(attempts, 1);
    // A gap a user made may be passed over, but never a picture replaced.
    fs::remove(r.album / "skin (7).png");
    attempts = 0;
    ASSERT_TRUE(r.save());
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(r.gallery.last_saved(), (r.album / "skin (301).png").string());
    EXPECT_EQ(read_file(r.album / "skin (6).png"), "x");
}

}  // namespace
