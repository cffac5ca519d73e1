// The catalogue's roads through the real program on the bundled product: installing an add-on
// after a watched video, saving a skin after a video, saving a wallpaper directly.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::run_packdeck;
using testing_support::TempHome;

// Splashes, consent without a form, then the menu; interstitials never fill, so every second
// move completes at the next frame.
const std::string kToMenu = R"(wait 10.3
expect scene 2
wait 15
expect panel s2
)";
const std::vector<std::string> kArgs = {"--headless", "--ads", "consent=none,interstitial=nofill,load-seconds=1,video-seconds=3"};

std::vector<std::string> args_with(const std::string& script, std::vector<std::string> extra = {}) {
    auto a = kArgs;
    a.push_back("--script");
    a.push_back(script);
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

TEST(CatalogueRoads, InstallsTheSecondAddOnAfterAWatchedVideo) {
    TempHome home;
    const auto script = home.write("install.script", kToMenu + R"(
tap MainController.LoadScene s3
expect panel s3
tap SelectMod.mod2
wait 0.2
expect panel s6
tap MainController.LoadingFile
expect panel s16
tap MainController.showRewardedVideo
ad close
expect panel s16
wait 1.2
tap MainController.showRewardedVideo
ad watch
expect panel s8
wait 5.2
expect shown "INSTALL"
tap down.OpenFile1
wait 0.2
expect file data:glow_ores.mcpack same-as glow_ores.mcpack
expect opened data:glow_ores.mcpack
expect shown "Sent to the game"
expect shown "Open again"
expect not-shown "Ready to install"
expect no-log "block_raiders"
)");
    auto r = run_packdeck(home, args_with(script.string()));
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The add-on checks are screens of their own scenes; each has a way back by its button and by
// the back key, and every way back reaches the menu at once: consent is not asked again, the ad
// network is not started again, and no splash is waited through.
TEST(CatalogueRoads, CheckScreensLeadBackToTheMenuWithoutAnotherStart) {
    const std::string to_first_check = kToMenu + R"(
tap MainController.LoadScene s3
tap SelectMod.mod1
wait 0.2
tap MainController.LoadingFile
tap MainController.showRewardedVideo
ad watch
expect panel s8
tap LoadFile.LoadingFile
wait 2.5
expect shown "50%"
wait 2.7
expect shown "100%"
expect shown "Quantas estrelas nós merecemos?"
tap CloseRatImage.CloseRate
tap LoadFile.LoadingFile
frames 2
expect scene 11
)";
    const char* const ways_back[] = {
        "tap SceneBack.Open\nframes 2\n",
        "key back\nframes 2\n",
        R"(tap LoadFileMC_2.LoadingFile
wait 5.2
expect shown "Instale"
tap LoadFileMC_2.LoadingFile
frames 2
expect scene 16
key back
frames 2
)",
        // Each check screen says which step it is, shows its own pictures, and says when its
        // bar is full where the button leads.
        R"(expect shown "Seu complemento"
expect not-shown "Verificado: o botão leva ao passo 2"
tap LoadFileMC_2.LoadingFile
wait 5.2
expect shown "Verificado: o botão leva ao passo 2"
tap LoadFileMC_2.LoadingFile
frames 2
expect shown "Rumo ao jogo"
expect shown "Block Raiders"
expect not-shown "Seu complemento"
expect not-shown "Verificado: o botão leva ao passo 2"
tap LoadFileMC_3.LoadingFile
wait 2.5
expect not-shown "Verificado: o botão leva de volta ao aplicativo"
wait 2.7
expect shown "Verificado: o botão leva de volta ao aplicativo"
tap LoadFileMC_3.LoadingFile
frames 2
expect scene 21
)",
    };
    for (const char* way : ways_back) {
        TempHome home;
        const auto script = home.write("check.script", to_first_check + way + R"(
frames 2
expect panel s2
tap MainController.LoadScene s4
wait 0.2
expect panel s4
)");
        auto r = run_packdeck(home, args_with(script.string(), {"--lang", "pt-PT"}));
        EXPECT_EQ(r.exit_code, 0) << way << r.output;
        std::size_t starts = 0;
        for (auto at = r.output.find("Ad network: started"); at != std::string::npos;
             at = r.output.find("Ad network: started", at + 1))
            ++starts;
        EXPECT_EQ(starts, 1u) << way << r.output;
    }
}

TEST(CatalogueRoads, SavesTheThirdSkinAfterAVideoWithTheToast) {
    TempHome home;
    const auto script = home.write("skin.script", kToMenu + R"(
tap MainController.LoadScene s4
tap-node Canvas/s4/Skin3
wait 0.2
expect panel s11
tap-node Canvas/s11/SaveAfterVideo
expect panel s15
tap MainController.showRewardedVideo
ad watch
expect panel s11
wait 1.2
expect shown "Saved to Gallery"
expect file "gallery:Skins Minecraft/skin_ninja_customslim.png" same-as skin_ninja_customslim.png
wait 2
expect not-shown "Saved to Gallery"
)");
    auto r = run_packdeck(home, args_with(script.string()));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(home.path() / "Pictures" / "Skins Minecraft" / "skin_ninja_customslim.png"));
}

TEST(CatalogueRoads, SavesAWallpaperDirectlyTwiceWithoutReplacingTheFirst) {
    TempHome home;
    const auto gallery = home.path() / "chosen gallery";
    const auto script = home.write("wall.script", kToMenu + R"(
tap MainController.LoadScene s5
drag Canvas/s5/Wallpaper2/Frame/Preview 10
tap wallpaper.SaveWallpaperToGallery2
wait 0.2
expect shown "Salvo na Galeria"
expect file "gallery:Skins Minecraft/wallpaper_night_sky.png" same-as wallpaper_night_sky.png
tap wallpaper.SaveWallpaperToGallery2
wait 0.2
expect file "gallery:Skins Minecraft/wallpaper_night_sky (1).png" same-as wallpaper_night_sky.png
)");
    auto r = run_packdeck(home, args_with(script.string(), {"--lang", "pt-BR", "--gallery-dir", gallery.string()}));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(fs::exists(home.path() / "Pictures" / "Skins Minecraft"));
}

TEST(CatalogueRoads, AGalleryThatRefusesTheSaveIsReportedOnBothRoads) {
    TempHome home;
    const auto gallery = home.write("not a folder", "");  // nothing can be made inside a file
    const auto script = home.write("refused.script", kToMenu + R"(
tap MainController.LoadScene s4
tap-node Canvas/s4/Skin2
tap SaveSkin.SaveSkinToGallery2
wait 0.2
expect shown "Не удалось сохранить картинку"
expect not-shown "Загружено в галерею"
expect log "SKIN DOWNLOAD"
wait 2
tap-node Canvas/s10/SaveAfterVideo
tap MainController.showRewardedVideo
ad watch
expect panel s10
wait 1.2
expect shown "Не удалось сохранить картинку"
expect not-shown "Загружено в галерею"
)");
    auto r = run_packdeck(home, args_with(script.string(), {"--lang", "ru", "--gallery-dir", gallery.string()}));
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The toast is the device's notice: it comes wherever the user is by then, for its 2 s, and is
// not shown again on a return. A direct save's comes at once, a reward's 1 s after its save.
TEST(CatalogueRoads, TheToastComesWhereverTheUserIsAndNeverLate) {
    TempHome home;
    const auto script = home.write("toast.script", kToMenu + R"(
tap MainController.LoadScene s4
tap-node Canvas/s4/Skin1
tap SaveSkin.SaveSkinToGallery1
wait 0.2
expect shown "Saved to Gallery"
tap-node Canvas/s9/Back
expect panel s4
expect shown "Saved to Gallery"
wait 2
expect not-shown "Saved to Gallery"
tap-node Canvas/s4/Skin1
tap-node Canvas/s9/SaveAfterVideo
tap MainController.showRewardedVideo
ad watch
expect panel s9
wait 0.5
tap-node Canvas/s9/Back
expect panel s4
expect not-shown "Saved to Gallery"
wait 0.7
expect shown "Saved to Gallery"
wait 1.6
expect shown "Saved to Gallery"
wait 0.5
expect not-shown "Saved to Gallery"
tap-node Canvas/s4/Skin1
expect panel s9
expect not-shown "Saved to Gallery"
)");
    auto r = run_packdeck(home, args_with(script.string()));
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A video that fails to show is dropped by the network like a real one; the app asks for another
// after a pause, so the next tap on Watch has a video to try again. Meanwhile Watch is disabled
// and says why.
TEST(CatalogueRoads, AVideoThatFailedToShowIsReplaced) {
    TempHome home;
    const auto script = home.write("showfail.script", kToMenu + R"(
tap MainController.LoadScene s3
tap SelectMod.mod1
wait 0.2
tap MainController.LoadingFile
expect panel s16
tap MainController.showRewardedVideo
wait 1
expect shown "No video is ready yet: one is on its way"
wait 2.5
expect not-shown "No video is ready yet: one is on its way"
tap MainController.showRewardedVideo
wait 5
tap MainController.showRewardedVideo
wait 0.1
expect panel s16
)");
    auto r = run_packdeck(home, {"--headless", "--ads", "consent=none,interstitial=nofill,rewarded=showfail,load-seconds=0.5",
                                 "--script", script.string()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::size_t failures = 0;
    for (auto at = r.output.find("Rewarded video failed to show"); at != std::string::npos;
         at = r.output.find("Rewarded video failed to show", at + 1))
        ++failures;
    // The tap 1 s after the first failure finds no video yet; the later two each find one.
    EXPECT_EQ(failures, 3u) << r.output;
}

TEST(CatalogueRoads, FileLinesSayWhatIsMissing) {
    TempHome home;
    const auto script = home.write("bad.script", "expect file data:none.mcpack\n");
    auto r = run_packdeck(home, args_with(script.string()));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("none.mcpack"), std::string::npos) << r.output;
    const auto opened = home.write("opened.script", "expect opened data:glow_ores.mcpack\n");
    r = run_packdeck(home, args_with(opened.string()));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("nothing was"), std::string::npos) << r.output;
    const auto malformed = home.write("malformed.script", "expect file gallery:../x.png\n");
    r = run_packdeck(home, args_with(malformed.string()));
    EXPECT_EQ(r.exit_code, 2) << r.output;
}

}  // namespace
