#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "screens/down.hpp"
#include "install/content_opener.hpp"
#include "profile/app_profile.hpp"
#include "screens/select_mod.hpp"
#include "support/program.hpp"
#include "support/sample_profile.hpp"
#include "support/test_runtime.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempHome;
using testing_support::TestRuntime;

std::string read(const fs::path& p) { return testing_support::read_file(p); }

struct DeliveryRig {
    TempHome home;
    TestRuntime t;
    std::vector<std::string> opened;
    down* d = nullptr;

    DeliveryRig() {
        profile::load_profile_text(testing_support::valid_profile_json().dump());
        t.system.data_dir = (home.path() / "data").string();
        fs::create_directories(t.system.data_dir);
        t.java.on_open_content = [this](const std::string& p) { opened.push_back(p); };
        d = &t.make_scene().add_child("install").add_component<down>();
    }
    void asset(const std::string& name, const std::string& bytes) {
        t.assets.files["/assets/" + name] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    fs::path copy(const std::string& name) const { return fs::path(t.system.data_dir) / name; }
    void deliver(int mod) {
        SelectMod::MOD = mod;
        d->OpenFile1();
        t.step(2);
    }
    int opener_class_lookups() const {
        int n = 0;
        for (auto& c : t.java.calls()) n += c == std::string("find_class ") + platform::kContentOpenerClass;
        return n;
    }
};

TEST(Delivery, CopiesTheSelectedAddOnAndOpensIt) {
    DeliveryRig r;
    r.asset(AppProfile::FileName1, std::string("PK\x03\x04 addon one\0\xff", 17));
    r.asset(AppProfile::FileName2, "PK pack two");
    r.deliver(2);
    ASSERT_EQ(r.opened, std::vector<std::string>{r.copy(AppProfile::FileName2).string()});
    EXPECT_EQ(read(r.copy(AppProfile::FileName2)), "PK pack two");
    EXPECT_FALSE(fs::exists(r.copy(AppProfile::FileName1)));
    r.deliver(1);
    EXPECT_EQ(read(r.copy(AppProfile::FileName1)), std::string("PK\x03\x04 addon one\0\xff", 17));
    EXPECT_EQ(r.opened.size(), 2u);
    // A second delivery reads the asset again and replaces the copy.
    r.asset(AppProfile::FileName2, "PK pack two, newer");
    r.deliver(2);
    EXPECT_EQ(read(r.copy(AppProfile::FileName2)), "PK pack two, newer");
    EXPECT_EQ(r.opened.size(), 3u);
    EXPECT_TRUE(r.t.messages().empty());
}

TEST(Delivery, OtherSelectionsDoNothingAndLogNothing) {
    DeliveryRig r;
    r.asset(AppProfile::FileName1, "one");
    r.asset(AppProfile::FileName2, "two");
    for (int mod : {0, 3, 4, -1, 7}) r.deliver(mod);
    EXPECT_TRUE(r.t.assets.requested.empty());
    EXPECT_TRUE(r.opened.empty());
    EXPECT_TRUE(r.t.messages().empty());
}

TEST(Delivery, MissingAssetLogsItsErrorAndKeepsTheEarlierCopy) {
    DeliveryRig r;
    std::ofstream(r.copy(AppProfile::FileName1)) << "earlier good copy";
    r.deliver(1);
    ASSERT_EQ(r.t.log->entries().size(), 1u);
    EXPECT_EQ(r.t.log->entries()[0].level, engine::LogLevel::Info);
    EXPECT_NE(r.t.messages()[0].find(AppProfile::FileName1), std::string::npos);
    EXPECT_EQ(read(r.copy(AppProfile::FileName1)), "earlier good copy");
    EXPECT_TRUE(r.opened.empty());
    EXPECT_EQ(r.opener_class_lookups(), 0);
}

TEST(Delivery, EmptyAssetGivesAnEmptyFileThatIsStillOpened) {
    DeliveryRig r;
    r.asset(AppProfile::FileName2, "");
    r.deliver(2);
    EXPECT_TRUE(fs::is_regular_file(r.copy(AppProfile::FileName2)));
    EXPECT_EQ(fs::file_size(r.copy(AppProfile::FileName2)), 0u);
    EXPECT_EQ(r.opened.size(), 1u);
}

TEST(Delivery, FailedWriteOpensNothingAndLeavesNoPartialFile) {
    DeliveryRig r;
    r.asset(AppProfile::FileName1, "bytes");
    fs::create_directories(r.copy(AppProfile::FileName1) / "in the way");
    r.deliver(1);
    EXPECT_TRUE(r.opened.empty());
    EXPECT_TRUE(fs::is_directory(r.copy(AppProfile::FileName1) / "in the way"));
    ASSERT_FALSE(r.t.log->entries().empty());
    EXPECT_EQ(r.t.log->entries()[0].level, engine::LogLevel::Error);
    int entries = 0;
    for (auto& e : fs::directory_iterator(r.t.system.data_dir)) entries += e.path() != r.copy(AppProfile::FileName1);
    EXPECT_EQ(entries, 0) << "a temporary file was left behind";
}

TEST(ContentOpener, MissingOrEmptyPathLogsAndMakesNoJavaCall) {
    DeliveryRig r;
    AndroidContentOpenerWrapper::OpenContent("");
    AndroidContentOpenerWrapper::OpenContent((r.home.path() / "none.mcpack").string());
    const auto entries = r.t.log->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, engine::LogLevel::Error);
    EXPECT_EQ(entries[0].message, "File does not exist at path or permission denied: ");
    EXPECT_EQ(entries[1].message,
              "File does not exist at path or permission denied: " + (r.home.path() / "none.mcpack").string());
    EXPECT_TRUE(r.t.java.calls().empty());
}

TEST(ContentOpener, HandlesAreMadeOnFirstUseAndKept) {
    DeliveryRig r;
    const auto file = r.home.write("data/x.mcpack", "x");
    const int before = platform::java_stand_in::JavaStandIn::live_handles();
    AndroidContentOpenerWrapper::OpenContent(file.string());
    // The class and the activity stay; the player class used to read the activity is gone.
    EXPECT_EQ(platform::java_stand_in::JavaStandIn::live_handles(), before + 2);
    AndroidContentOpenerWrapper::OpenContent(file.string());
    EXPECT_EQ(platform::java_stand_in::JavaStandIn::live_handles(), before + 2);
    EXPECT_EQ(r.opener_class_lookups(), 1);
    int activity_reads = 0;
    for (auto& c : r.t.java.calls()) activity_reads += c.find("currentActivity") != std::string::npos;
    EXPECT_EQ(activity_reads, 1);
    EXPECT_EQ(r.opened, (std::vector<std::string>{file.string(), file.string()}));
    EXPECT_EQ(r.t.java.calls().back(),
              std::string("call_static ") + platform::kContentOpenerClass + ".OpenContent(activity, \"" +
                  file.string() + "\")");
}

TEST(ContentOpener, BridgeFailureReachesTheLogAsAnError) {
    DeliveryRig r;
    r.asset(AppProfile::FileName1, "bytes");
    r.t.java.make_missing(platform::kContentOpenerClass);
    r.deliver(1);
    EXPECT_TRUE(r.t.logged("ClassNotFoundException"));
    EXPECT_TRUE(r.opened.empty());
}

}  // namespace
