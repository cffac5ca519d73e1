#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/desktop/system/desktop_system.hpp"
#include "support/program.hpp"

namespace {

using platform::posix::language_from_environment;

// Sets the four locale variables for one case and restores them after.
class LocaleEnv {
public:
    LocaleEnv() {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            m_saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(v);
        }
    }
    ~LocaleEnv() {
        for (auto& [k, v] : m_saved) v ? ::setenv(k, v->c_str(), 1) : ::unsetenv(k);
    }
    void set(const char* k, const char* v) { ::setenv(k, v, 1); }

private:
    static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(DesktopSystem, LanguageFromTheEnvironmentInItsOrder) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> vars;
        const char* want;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"LANG", "ru_RU.UTF-8"}}, "ru_RU.UTF-8"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "pt_BR.UTF-8"}}, "pt_BR.UTF-8"},
        {{{"LC_MESSAGES", "pt_BR.UTF-8"}, {"LC_ALL", "es_MX.UTF-8"}}, "es_MX.UTF-8"},
        {{{"LC_ALL", "es_MX.UTF-8"}, {"LANGUAGE", "ar:en"}}, "ar"},
        {{{"LANG", "C"}}, ""},
        {{{"LC_ALL", "POSIX"}, {"LANG", "ru_RU"}}, ""},
        {{{"LC_ALL", "C.UTF-8"}}, ""},
    };
    for (const auto& c : cases) {
        LocaleEnv env;
        for (auto [k, v] : c.vars) env.set(k, v);
        EXPECT_EQ(language_from_environment(), c.want) << (c.vars.empty() ? "none" : c.vars.back().second);
    }
}

TEST(DesktopSystem, CreatesThePrivateDataDirectory) {
    testing_support::TempHome home;
    platform::posix::SystemSettings s;
    s.application_id = "com.example.app";
    s.data_dir = (home.path() / "deep" / "data").string();
    platform::desktop::DesktopSystem sys(s);
    struct stat st {};
    ASSERT_EQ(::stat(sys.persistent_data_dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::path(sys.persistent_data_dir()).is_absolute());
}

TEST(DesktopSystem, OpensOnlyWebAddressesAndRecordsEveryRequest) {
    platform::posix::SystemSettings s;
    s.application_id = "com.example.app";
    testing_support::TempHome home;
    s.data_dir = home.path().string();
    s.launch_programs = false;
    platform::desktop::DesktopSystem sys(s);
    sys.open_url("market://details?id=com.example.app");
    sys.open_url("https://packdeck.example/privacy");
    EXPECT_EQ(sys.opened_urls(),
              (std::vector<std::string>{"market://details?id=com.example.app", "https://packdeck.example/privacy"}));
}

}  // namespace
