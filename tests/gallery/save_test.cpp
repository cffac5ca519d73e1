#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gallery/gallery_rig.hpp"
#include "platform/render/png_file.hpp"
#include "platform/png_check.hpp"
#include "profile/language.hpp"
#include "support/program.hpp"

namespace {

using testing_support::GalleryRig;
using Names = std::vector<std::string>;

TEST(DirectSave, SavesThePackagedBytesUnderTheProfileNameAndThenShowsTheToast) {
    GalleryRig r;
    r.walls->SaveWallpaperToGallery2();
    EXPECT_EQ(r.toast(), "") << "nothing is claimed before the picture is there";
    r.t.step();
    ASSERT_EQ(r.saved(), Names{"Skins Minecraft/" + AppProfile::Wallpaper2});
    EXPECT_EQ(r.toast(), "Saved to Gallery");
    const std::string want = testing_support::tiny_png(AppProfile::Wallpaper2);
    EXPECT_EQ(r.t.gallery.saves[0].bytes, std::vector<std::uint8_t>(want.begin(), want.end()));
    r.skins->SaveSkinToGallery5();
    r.t.step();
    EXPECT_EQ(r.saved().back(), "Skins Minecraft/" + AppProfile::Skin5);
}

TEST(DirectSave, SharesTheInterstitialAlternationWithLoadScene) {
    GalleryRig r;
    r.t.ad_network.can_show_answer[platform::kInterstitial] = true;
    ASSERT_FALSE(MainController::ads);
    r.skins->SaveSkinToGallery3();  // first: no interstitial
    EXPECT_TRUE(MainController::ads);
    EXPECT_EQ(r.interstitials_shown(), 0);
    r.walls->SaveWallpaperToGallery1();  // second: one
    EXPECT_FALSE(MainController::ads);
    EXPECT_EQ(r.interstitials_shown(), 1);
    r.mc->LoadScene(r.mc->s4);  // a move in between shifts the alternation by one
    EXPECT_TRUE(MainController::ads);
    EXPECT_EQ(r.interstitials_shown(), 1);
    r.skins->SaveSkinToGallery1();
    EXPECT_EQ(r.interstitials_shown(), 2);
    r.skins->SaveSkinToGallery1();
    EXPECT_EQ(r.interstitials_shown(), 2);
    r.t.step();
    EXPECT_EQ(r.t.gallery.saves.size(), 4u) << "every save ran, with or without an interstitial";
}

TEST(DirectSave, MissingPictureLogsItsErrorAndSaysItCouldNotBeSavedForTwoSeconds) {
    GalleryRig r;
    r.t.assets.files.erase("/assets/" + AppProfile::Skin4);
    r.skins->SaveSkinToGallery4();
    r.t.step();
    EXPECT_TRUE(r.saved().empty());
    ASSERT_EQ(r.t.log->entries().size(), 1u);
    EXPECT_EQ(r.t.log->entries()[0].level, engine::LogLevel::Info);
    EXPECT_NE(r.t.messages()[0].find(AppProfile::Skin4), std::string::npos);
    EXPECT_EQ(r.toast(), "Could not save the picture");
    r.t.advance(1.9);
    EXPECT_EQ(r.toast(), "Could not save the picture");
    r.t.advance(0.2);
    EXPECT_EQ(r.toast(), "");
}

// A packaged picture cut short or damaged is not saved and not reported saved: it fails as a
// missing one does, on the skin road and the wallpaper road.
TEST(DirectSave, APictureThatIsNotAWholePngIsNotSavedAndSaysSo) {
    const std::string good = testing_support::tiny_png("skin");
    const auto with_side = [&](unsigned char byte) {
        std::string s = good;
        s[18] = static_cast<char>(byte);  // the width's third byte: 1 + byte * 256
        return s;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"cut inside the image data", good.substr(0, good.size() - 20)},
        {"cut before the end chunk", good.substr(0, good.size() - 12)},
        {"cut inside the end chunk", good.substr(0, good.size() - 3)},
        {"only the signature", good.substr(0, 8)},
        {"empty", ""},
        {"no signature", "GIF89a" + good.substr(6)},
        {"wider than any picture the app takes", with_side(0x20)},
        {"bytes after the end", good + "junk"},
    };
    ASSERT_TRUE(platform::png_is_whole(good));
    ASSERT_TRUE(platform::png_is_whole(with_side(0x0f))) << "3841 wide is still a picture";
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(platform::png_is_whole(bytes));
        GalleryRig r;
        r.picture(AppProfile::Skin2, bytes);
        r.picture(AppProfile::Wallpaper1, bytes);
        r.skins->SaveSkinToGallery2();
        r.walls->SaveWallpaperToGallery1();
        r.t.step();
        EXPECT_TRUE(r.saved().empty());
        ASSERT_EQ(r.t.system.notices.size(), 2u);
        EXPECT_EQ(r.t.system.notices[0].text, "Could not save the picture");
        EXPECT_EQ(r.t.system.notices[1].text, "Could not save the picture");
        EXPECT_TRUE(r.t.log->contains("Gallery: " + AppProfile::Skin2 + " is not a whole PNG picture"));
        EXPECT_TRUE(r.t.log->contains("SKIN NOT DOWNLOAD"));
    }
}

// Every picture the bundled product packages passes the check, as does the tests' own.
TEST(DirectSave, EveryPackagedPictureIsAWholePng) {
    int pictures = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(PACKDECK_BINARY_DIR) + "/product/assets")) {
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_TRUE(platform::png_is_whole(testing_support::read_file(e.path())));
        ++pictures;
    }
    EXPECT_GT(pictures, 8);
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    const std::string tiny = testing_support::tiny_png("x");
    EXPECT_TRUE(platform::render::decode_rgba_png({tiny.begin(), tiny.end()}, w, h, pixels));
    EXPECT_EQ(w, 1);
}

// A refused save (full card, refused permission) is reported in the user's language on both
// roads, and never as saved.
TEST(TruthfulToast, ARefusedSaveSaysSoInEveryLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"en-GB", "Could not save the picture"}, {"ru", "Не удалось сохранить картинку"},
        {"es_MX.UTF-8", "No se pudo guardar la imagen"}, {"pt-BR", "Não foi possível salvar a imagem"},
        {"ar", "تعذّر حفظ الصورة"}};
    for (const auto& [tag, words] : cases) {
        GalleryRig r;
        r.t.system.language = tag;
        r.t.gallery.refuse = true;
        r.walls->SaveWallpaperToGallery1();
        r.t.step();
        EXPECT_EQ(r.toast(), words) << tag;

        r.t.advance(3);
        SaveSkin::isSkin3 = true;
        r.mc->on_rewarded_video_finished(1, "coins");
        r.t.advance(1.1);
        EXPECT_EQ(r.toast(), words) << tag;
    }
}

// A save that takes longer than the toast's wait (a slow card) is reported when it ends, with
// how it ended; nothing is said before. The reward's toast comes 1 s after its save's end.
TEST(TruthfulToast, ASlowSaveIsReportedWhenItEndsNotBefore) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "saved");
        const std::string words = refused ? "Could not save the picture" : "Saved to Gallery";
        GalleryRig r;
        r.t.gallery.refuse = refused;
        r.t.assets.hold = true;
        SaveSkin::isSkin4 = true;
        r.mc->on_rewarded_video_finished(1, "coins");
        r.t.advance(3);
        r.skins->SaveSkinToGallery1();
        r.t.advance(3);
        EXPECT_TRUE(r.t.system.notices.empty()) << "nothing is said before the saves ended";
        const double ended = r.t.rt.time();
        r.t.assets.release();
        r.t.advance(1.5);
        ASSERT_EQ(r.t.system.notices.size(), 2u);
        EXPECT_EQ(r.t.system.notices[0].text, words) << "the direct save's, at once";
        EXPECT_LT(r.t.system.notices[0].from - ended, 0.1);
        EXPECT_EQ(r.t.system.notices[1].text, words) << "the reward's, 1 s after its save";
        EXPECT_NEAR(r.t.system.notices[1].from - r.t.system.notices[0].from, 1, 0.04);
    }
}

// The toast is the device's: it comes wherever the user is, 1 s after a reward's save has ended
// (or at once for a direct save), for 2 s, and is never shown late on a later return.
TEST(TruthfulToast, TheToastIsTheDevicesWhereverTheUserIs) {
    GalleryRig r;
    r.skins->SaveSkinToGallery1();
    r.t.step();
    ASSERT_EQ(r.toast(), "Saved to Gallery");
    r.skins->node()->set_active(false);  // left at once: the notice stays its 2 s
    r.t.advance(1.5);
    EXPECT_EQ(r.toast(), "Saved to Gallery");
    r.t.advance(0.6);
    r.skins->node()->set_active(true);
    EXPECT_EQ(r.toast(), "") << "gone by itself, not shown again on return";

    const auto toasts_from = [&](double from) {
        std::vector<std::pair<double, double>> out;
        for (const auto& n : r.t.system.notices)
            if (n.from >= from) out.push_back({n.from - from, n.until - n.from});
        return out;
    };
    // Left within 1 s, and between 1 s and 3 s: the notice comes at 1 s and lasts its 2 s.
    for (const double leave : {0.5, 1.5}) {
        SCOPED_TRACE(leave);
        r.t.advance(5);
        const double start = r.t.rt.time();
        SaveSkin::isSkin2 = true;
        r.mc->on_rewarded_video_finished(1, "coins");
        r.t.advance(leave);
        r.mc->Back(r.mc->s4);
        r.t.advance(4);
        const auto got = toasts_from(start);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0].first, 1 + 1.0 / 60, 0.04) << "1 s after the save ended (the next frame)";
        EXPECT_DOUBLE_EQ(got[0].second, 2);
    }
    EXPECT_EQ(r.saved().size(), 3u);
}

// The log lines about skins, in order (the interstitial side may log too).
Names skin_lines(const GalleryRig& r) {
    Names out;
    for (auto& m : r.t.messages())
        if (m.find("SKIN") != std::string::npos || m.find(AppProfile::Skin2) != std::string::npos) out.push_back(m);
    return out;
}

TEST(DirectSave, OnlySkinTwoWritesItsExtraLines) {
    GalleryRig r;
    r.skins->SaveSkinToGallery1();
    r.skins->SaveSkinToGallery3();
    r.t.step();
    EXPECT_TRUE(skin_lines(r).empty());
    r.skins->SaveSkinToGallery2();
    r.t.step();
    EXPECT_EQ(skin_lines(r), Names{"SKIN DOWNLOAD"});
    EXPECT_EQ(r.saved().back(), "Skins Minecraft/" + AppProfile::Skin2);
    r.t.log->clear();
    r.t.assets.files.erase("/assets/" + AppProfile::Skin2);
    r.skins->SaveSkinToGallery2();
    r.t.step();
    const auto m = skin_lines(r);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NE(m[0].find(AppProfile::Skin2), std::string::npos);
    EXPECT_EQ(m[1], "SKIN NOT DOWNLOAD");
}

// A second notice takes the place of the first and lasts its own 2 s.
TEST(DirectSave, AnOverlappingToastTakesThePlaceOfTheFirst) {
    GalleryRig r;
    r.skins->SaveSkinToGallery1();
    r.t.advance(1);
    r.t.assets.files.erase("/assets/" + AppProfile::Skin6);
    r.skins->SaveSkinToGallery6();
    r.t.advance(1.05);
    EXPECT_EQ(r.toast(), "Could not save the picture");
    r.t.advance(1);
    EXPECT_EQ(r.toast(), "");
    EXPECT_EQ(r.t.gallery.saves.size(), 1u);
}

TEST(DirectSave, ToastWordsFollowTheLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"fr-FR", "Saved to Gallery"}, {"pt-BR", "Salvo na Galeria"}, {"ru_RU.UTF-8", "Загружено в галерею"},
        {"es", "Guardado en la galería"}, {"ar", "تم الحفظ في المعرض"}};
    for (const auto& [tag, words] : cases) {
        GalleryRig r;
        r.t.system.language = tag;
        r.skins->Toast();
        EXPECT_EQ(r.toast(), words) << tag;
    }
}

TEST(DirectSave, LeavesThePendingFlagsAlone) {
    GalleryRig r;
    SaveSkin::isSkin1 = true;
    r.skins->SaveSkinToGallery1();
    r.skins->SaveSkinToGallery2();
    r.t.step();
    EXPECT_TRUE(SaveSkin::isSkin1);
    EXPECT_FALSE(SaveSkin::isSkin2);
}

TEST(PackageCopy, WritesTheFixedPackageIntoDataOrLogsTheMissingAsset) {
    testing_support::TempHome home;
    GalleryRig r;
    r.t.system.data_dir = home.path().string();
    r.skins->Save();
    r.t.step();
    ASSERT_EQ(r.t.messages().size(), 1u);
    EXPECT_NE(r.t.messages()[0].find(".mcpack"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    r.t.log->clear();
    r.picture("starter_pack.mcpack", "PK starter");
    r.skins->Save();
    r.t.step();
    std::ifstream in(home.path() / "starter_pack.mcpack", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "PK starter");
    EXPECT_TRUE(r.t.messages().empty());
    EXPECT_TRUE(r.t.java.calls().empty()) << "the copy is not opened";
}

struct Flags {
    bool skins[6];
    bool wall1, wall2;
};

void set(const Flags& f) {
    bool* s[] = {&SaveSkin::isSkin1, &SaveSkin::isSkin2, &SaveSkin::isSkin3,
                 &SaveSkin::isSkin4, &SaveSkin::isSkin5, &SaveSkin::isSkin6};
    for (int i = 0; i < 6; ++i) *s[i] = f.skins[i];
    wallpaper::wall1 = f.wall1;
    wallpaper::wall2 = f.wall2;
}

Flags get() {
    return {{SaveSkin::isSkin1, SaveSkin::isSkin2, SaveSkin::isSkin3, SaveSkin::isSkin4, SaveSkin::isSkin5,
             SaveSkin::isSkin6},
            wallpaper::wall1,
            wallpaper::wall2};
}

bool operator==(const Flags& a, const Flags& b) {
    return std::equal(a.skins, a.skins + 6, b.skins) && a.wall1 == b.wall1 && a.wall2 == b.wall2;
}

TEST(BackSkin, DropsTheFirstPendingItemAndShowsItsPanel) {
    struct Case {
        const char* what;
        Flags before;
        Names shown;  // panels visible afterwards (s2 was visible, s15 too)
        Flags after;
    };
    const Case cases[] = {
        {"skins 1 and 4", {{1, 0, 0, 1, 0, 0}, 0, 0}, {"s9"}, {{0, 0, 0, 1, 0, 0}, 0, 0}},
        {"skin 4 left", {{0, 0, 0, 1, 0, 0}, 0, 0}, {"s12"}, {{0, 0, 0, 0, 0, 0}, 0, 0}},
        {"skin 3 and wall 1", {{0, 0, 1, 0, 0, 0}, 1, 0}, {"s11"}, {{0, 0, 0, 0, 0, 0}, 1, 0}},
        {"only wall 2", {{0, 0, 0, 0, 0, 0}, 0, 1}, {"s2"}, {{0, 0, 0, 0, 0, 0}, 0, 0}},
        {"both walls", {{0, 0, 0, 0, 0, 0}, 1, 1}, {"s2"}, {{0, 0, 0, 0, 0, 0}, 0, 0}},
        {"nothing", {{0, 0, 0, 0, 0, 0}, 0, 0}, {"s2", "s15"}, {{0, 0, 0, 0, 0, 0}, 0, 0}},
    };
    for (const auto& c : cases) {
        GalleryRig r;
        r.mc->s15.object().set_active(true);
        r.mc->s7.object().set_active(true);  // never touched
        set(c.before);
        r.mc->BackSkin();
        Names want = c.shown;
        want.push_back("s7");
        std::sort(want.begin(), want.end());
        Names got = r.shown();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << c.what;
        EXPECT_TRUE(get() == c.after) << c.what;
    }
    // From a skin panel: the wallpaper route hides the skin panels.
    GalleryRig r;
    r.mc->Back(r.mc->s13);
    set({{0, 0, 0, 0, 0, 0}, 1, 0});
    r.mc->BackSkin();
    EXPECT_EQ(r.shown(), Names{"s2"});
}

TEST(BackSkin, IsSkinFalseClearsTheFirstFourSkinsOnly) {
    GalleryRig r;
    set({{1, 1, 1, 1, 1, 1}, 1, 1});
    r.mc->isSkinFalse();
    EXPECT_TRUE(get() == (Flags{{0, 0, 0, 0, 1, 1}, 1, 1}));
}

}  // namespace
