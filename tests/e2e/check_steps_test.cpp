// The two check screens an install leads through, as a user reads them: the words say what starts
// the bar, one action per step, and once the bar is full the screen says where its button leads.
#include <gtest/gtest.h>

#include "support/program.hpp"

namespace {

using testing_support::run_packdeck;
using testing_support::TempHome;

// The menu, the first add-on's install after a video, then the install panel's own check.
const std::string kToStepOne = R"(wait 10.3
wait 15
expect panel s2
tap MainController.LoadScene s3
tap SelectMod.mod1
wait 0.2
tap MainController.LoadingFile
tap MainController.showRewardedVideo
ad watch
wait 6
expect panel s8
tap LoadFile.LoadingFile
wait 5.5
tap CloseRatImage.CloseRate
tap LoadFile.LoadingFile
wait 1
expect scene 11
)";

TEST(CheckSteps, EachStepSaysWhatStartsItsBarAndWhereItsButtonLeads) {
    TempHome home;
    const auto script = home.write("steps.script", kToStepOne + R"(
expect shown "Start the check"
expect not-shown "Open in the game"
expect not-shown "Checked: the button leads to step 2"
wait 3
expect shown "Start the check"
expect not-shown "1%"
tap LoadFileMC_2.LoadingFile
wait 2.5
expect not-shown "Checked: the button leads to step 2"
wait 3
expect shown "100%"
expect shown "Install"
expect shown "Checked: the button leads to step 2"
tap LoadFileMC_2.LoadingFile
wait 1
expect scene 16
expect shown "Start the check"
expect not-shown "Open in the game"
tap LoadFileMC_3.LoadingFile
wait 5.5
expect shown "Install"
expect shown "Checked: the button takes you back to the app"
tap LoadFileMC_3.LoadingFile
frames 2
expect scene 21
expect panel s2
)");
    const auto r = run_packdeck(home, {"--headless", "--ads", "consent=none,interstitial=nofill", "--script", script.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
