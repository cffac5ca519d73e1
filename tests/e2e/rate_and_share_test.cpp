// The bundled product's menu: the rating panel with its prompt, share and the policy.
#include <gtest/gtest.h>

#include "support/program.hpp"

namespace {

using testing_support::run_packdeck;
using testing_support::TempHome;

TEST(RateAndShare, FromTheMenuInArabic) {
    TempHome home;
    const auto script = home.write("run.script", R"(wait 27
expect panel s2
tap Share.OnShareClicked
tap Share.OnShareClicked
expect log "Share: market://details?id=com.packdeck.blockraiders"
expect shared "market://details?id=com.packdeck.blockraiders"
tap OpenPolicy.Click
expect url "https://packdeck.example/blockraiders/privacy"
tap MainController.LoadScene s7
expect panel s7
expect shown "قيّمنا"
tap Stars.Market2
tap CloseRatImage.Open
expect url "market://details?id=com.packdeck.blockraiders"
expect shown "التقييم في المتجر"
tap starsactive.Close11
expect not-shown "التقييم في المتجر"
tap CloseRat.CloseRate
expect not-shown "كم نجمة نستحق؟"
tap MainController.Back s2
expect panel s2
tap MainController.LoadScene s7
wait 1
ad close
expect panel s7
expect shown "شكرًا لك! تساعد نجومك لاعبين آخرين في العثور على إضافاتنا."
expect not-shown "كم نجمة نستحق؟"
)").string();
    auto r = run_packdeck(home, {"--headless", "--script", script, "--ads", "consent=none", "--lang", "ar"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
