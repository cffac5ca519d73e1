// Each outcome a user meets is a state with a next step, over roads of taps through the real
// program: ads that keep loading, a video closed early, installs and what became of them.
#include <gtest/gtest.h>

#include <sstream>

#include "support/program.hpp"

namespace {

using testing_support::read_file;
using testing_support::run_packdeck;
using testing_support::TempHome;

const std::string kToMenu = "wait 10.3\nwait 15\nexpect panel s2\n";

// Lines of `log` that contain `text` and are stamped after game time `after` (seconds).
int lines_after(const std::string& log, const std::string& text, double after) {
    std::istringstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) == std::string::npos || line.size() < 12) continue;
        const double t = std::stoi(line.substr(0, 2)) * 3600 + std::stoi(line.substr(3, 2)) * 60 + std::stod(line.substr(6, 6));
        if (t > after) ++n;
    }
    return n;
}

// With no ads to fill, every failed load is tried again 10 s later, also after the add-on check
// has led out of the main scene and back into it: a load, its failure 1 s on, 10 s of wait.
TEST(OutcomeRoads, AdLoadsGoOnAfterTheMainSceneIsEnteredAgain) {
    TempHome home;
    const auto script = home.write("reentry.script", kToMenu + R"(
call MainController.Back Canvas/s8
tap LoadFile.LoadingFile
wait 5.2
tap CloseRatImage.CloseRate
tap LoadFile.LoadingFile
frames 2
expect scene 11
key back
frames 2
expect panel s2
wait 150
)");
    const auto log = home.path() / "log.txt";
    const auto r = run_packdeck(home, {"--headless", "--ads", "consent=none,interstitial=nofill,rewarded=nofill", "--script",
                                       script.string(), "--log", log.string()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string text = read_file(log);
    // Back in the main scene at about 32 s; 150 s later the run ends.
    EXPECT_GE(lines_after(text, "Rewarded video failed to load", 40), 12) << text;
    EXPECT_GE(lines_after(text, "Interstitial failed to load", 40), 12) << text;
}

// A video closed before its end pays nothing; the prompt says why and offers the next video.
TEST(OutcomeRoads, AVideoClosedEarlySaysToWatchToTheEndAndIsOfferedAgain) {
    TempHome home;
    const auto script = home.write("early.script", kToMenu + R"(
tap MainController.LoadScene s3
tap SelectMod.mod1
wait 0.2
tap MainController.LoadingFile
expect panel s16
expect not-shown "Watch the video to the end to unlock this."
tap MainController.showRewardedVideo
wait 2
ad close
wait 0.2
expect panel s16
expect shown "Only a video watched to the end unlocks this. Another one is on its way."
wait 1.5
expect shown "Watch the video to the end to unlock this."
tap MainController.BackInstall
tap MainController.LoadingFile
expect panel s16
expect not-shown "Watch the video to the end to unlock this."
tap MainController.showRewardedVideo
ad watch
expect panel s8
)");
    const auto r = run_packdeck(home, {"--headless", "--ads", "consent=none,interstitial=nofill", "--script", script.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// After one install the next request shows the install panel ready, not a skin's page; the other
// add-on installs as the first did, and the panel says the hand-off's outcome as a state.
TEST(OutcomeRoads, ASecondInstallWorksAsTheFirstDid) {
    TempHome home;
    const auto script = home.write("second.script", kToMenu + R"(
tap MainController.LoadScene s3
tap SelectMod.mod1
wait 0.2
tap MainController.LoadingFile
tap MainController.showRewardedVideo
ad watch
expect panel s8
wait 5.2
expect shown "Ready to install"
tap down.OpenFile1
wait 0.2
expect opened data:block_raiders.mcaddon
expect shown "Sent to the game"
expect shown "Open again"
expect not-shown "Ready to install"
expect not-shown "Sending the add-on to the game…"
tap-node Canvas/s8/Back
expect panel s6
tap-node Canvas/s6/Back
tap SelectMod.mod2
wait 0.2
tap MainController.LoadingFile
expect panel s8
expect shown "INSTALL"
expect shown "Ready to install"
expect not-shown "Sent to the game"
tap down.OpenFile1
wait 0.2
expect opened data:glow_ores.mcpack
expect file data:glow_ores.mcpack same-as glow_ores.mcpack
expect shown "Sent to the game"
tap-node Canvas/s8/Back
tap MainController.LoadingFile
expect panel s16
)");
    const auto r = run_packdeck(home, {"--headless", "--ads", "consent=none,interstitial=nofill", "--script", script.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A script may tap only what a user could press: INSTALL during the fill, or a video button while
// no video is ready, fails the script there, naming the button and why.
TEST(OutcomeRoads, ATapOnAButtonTheUserCannotPressFailsTheScript) {
    struct Case {
        const char* name;
        std::string ads, road;
        std::string failure;
    };
    const std::string to_fill = kToMenu + "tap MainController.LoadScene s3\ntap SelectMod.mod1\nwait 0.2\n"
                                          "tap MainController.LoadingFile\n";
    const Case cases[] = {
        {"install during the fill", "consent=none,interstitial=nofill",
         to_fill + "tap MainController.showRewardedVideo\nad watch\nexpect panel s8\nwait 1\ntap down.OpenFile1\n",
         "the button bound to down.OpenFile1 (Canvas/s8/InstallButton) cannot be pressed: it is switched off "
         "(Install opens when the bar is full)"},
        {"a video that is not ready", "consent=none,interstitial=nofill,rewarded=nofill",
         to_fill + "expect panel s16\ntap-node Canvas/s16/Watch\n", "Canvas/s16/Watch cannot be pressed: it is switched off (No video is ready yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const auto script = home.write("tap.script", c.road);
        const auto r = run_packdeck(home, {"--headless", "--ads", c.ads, "--script", script.string()});
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_NE(r.output.find(c.failure), std::string::npos) << r.output;
    }
}

}  // namespace
