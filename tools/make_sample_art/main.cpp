// Draws every picture of the sample product: skins, wallpapers and catalogue pictures into the
// assets folder, and the pack icons and textures into the folder the packages are zipped from.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "blocks.hpp"
#include "canvas.hpp"
#include "items.hpp"
#include "pictures.hpp"
#include "skins.hpp"

namespace fs = std::filesystem;
using art::Canvas;

namespace {

bool is_bare_png_name(const std::string& name) {
  return name.size() > 4 && name.ends_with(".png") && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name != ".." && name.find("..") == std::string::npos;
}

void draw(const fs::path& path, int width, int height, const std::function<void(Canvas&)>& paint) {
  fs::create_directories(path.parent_path());
  Canvas canvas(width, height);
  paint(canvas);
  canvas.save_png(path);
}

void texture(const fs::path& path, const art::Texture& t) {
  draw(path, 16, 16, [&](Canvas& c) { art::texture_to_canvas(t, c); });
}

void sprite(const fs::path& path, void (*paint)(Canvas&)) { draw(path, 16, 16, paint); }

void draw_assets(const fs::path& assets, const std::vector<std::string>& skins,
                 const std::vector<std::string>& wallpapers, const std::vector<bool>& slim) {
  for (int i = 0; i < art::skin_count; ++i)
    draw(assets / skins[std::size_t(i)], 64, 64, [&, i](Canvas& c) { art::draw_skin(i, slim[std::size_t(i)], c); });
  draw(assets / wallpapers[0], 1080, 1920, art::wallpaper_sunset);
  draw(assets / wallpapers[1], 1080, 1920, art::wallpaper_night);
  draw(assets / "addon1_card.png", 540, 540, art::addon1_card);
  draw(assets / "addon2_card.png", 540, 540, art::addon2_card);
  draw(assets / "addon1_large.png", 1024, 576, art::addon1_large);
  draw(assets / "addon2_large.png", 1024, 576, art::addon2_large);
  draw(assets / "addon3_large.png", 1024, 576, art::addon3_large);
  draw(assets / "addon4_large.png", 1024, 576, art::addon4_large);
  draw(assets / "addon1_shot1.png", 800, 450, art::addon1_shot1);
  draw(assets / "addon1_shot2.png", 800, 450, art::addon1_shot2);
  draw(assets / "addon2_shot1.png", 800, 450, art::addon2_shot1);
  draw(assets / "addon2_shot2.png", 800, 450, art::addon2_shot2);
  draw(assets / "app_icon.png", 512, 512, art::app_icon);
  draw(assets / "star_on.png", 128, 128, [](Canvas& c) { art::rating_star(c, true); });
  draw(assets / "star_off.png", 128, 128, [](Canvas& c) { art::rating_star(c, false); });
  draw(assets / "background.png", 1080, 1920, art::background);
  for (int i = 0; i < art::skin_count; ++i)
    draw(assets / ("skin" + std::to_string(i + 1) + "_preview.png"), 256, 512,
         [&, i](Canvas& c) { art::skin_preview(c, i, slim[std::size_t(i)]); });
  using art::Icon;
  const std::pair<const char*, Icon> icons[] = {
      {"icon_addons.png", Icon::Addons}, {"icon_skins.png", Icon::Skins},
      {"icon_wallpapers.png", Icon::Wallpapers}, {"icon_rate.png", Icon::Rate},
      {"icon_share.png", Icon::Share}, {"icon_policy.png", Icon::Policy},
      {"icon_back.png", Icon::Back}, {"icon_close.png", Icon::Close},
      {"icon_video.png", Icon::Video}, {"icon_install.png", Icon::Install},
      {"icon_save.png", Icon::Save}, {"icon_tick.png", Icon::Tick},
      {"icon_notice.png", Icon::Notice}, {"icon_failure.png", Icon::Failure},
      {"icon_retry.png", Icon::Retry}};
  for (const auto& [name, which] : icons)
    draw(assets / name, 128, 128, [which](Canvas& c) { art::icon(c, which); });
}

// Folder names mirror product/addons/: one folder per package, laid out as inside the zip.
void draw_pack_art(const fs::path& packs) {
  using art::PackIcon;
  auto icon = [](PackIcon which) { return [which](Canvas& c) { art::pack_icon(c, which); }; };
  const fs::path bp = packs / "block_raiders" / "BlockRaiders_BP", rp = packs / "block_raiders" / "BlockRaiders_RP";
  draw(bp / "pack_icon.png", 256, 256, icon(PackIcon::RaidersBehaviour));
  draw(rp / "pack_icon.png", 256, 256, icon(PackIcon::RaidersResources));
  sprite(rp / "textures" / "items" / "raider_sword.png", art::draw_raider_sword);
  sprite(rp / "textures" / "items" / "raider_axe.png", art::draw_raider_axe);

  const fs::path glow = packs / "glow_ores";
  draw(glow / "pack_icon.png", 256, 256, icon(PackIcon::GlowOres));
  for (art::OreKind kind : art::all_ores) {
    const std::string name = art::ore_texture_name(kind);
    texture(glow / "textures" / "blocks" / (name + ".png"), art::ore(kind, true));
    // The deep layers' variant, where the game keeps it.
    texture(glow / "textures" / "blocks" / "deepslate" / ("deepslate_" + name + ".png"), art::ore(kind, true, true));
  }

  draw(packs / "starter_pack" / "pack_icon.png", 256, 256, icon(PackIcon::Starter));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 11 || (argc - 11) % 2 != 0) {
    std::fprintf(stderr,
                 "usage: %s ASSETS_DIR PACK_ART_DIR SKIN1 .. SKIN6 WALLPAPER1 WALLPAPER2 [--slim SKIN]...\n"
                 "  skin and wallpaper names are bare .png file names; --slim draws that skin with slim arms\n",
                 argc > 0 ? argv[0] : "make_sample_art");
    return 2;
  }
  std::vector<std::string> skins(argv + 3, argv + 9), wallpapers(argv + 9, argv + 11);
  std::vector<bool> slim(skins.size(), false);
  for (int a = 11; a < argc; a += 2) {
    std::size_t i = 0;
    while (i < skins.size() && skins[i] != argv[a + 1]) ++i;
    if (std::string(argv[a]) != "--slim" || i == skins.size()) {
      std::fprintf(stderr, "make_sample_art: '%s %s': --slim takes one of the six skin names\n", argv[a], argv[a + 1]);
      return 2;
    }
    slim[i] = true;
  }
  for (const auto& names : {skins, wallpapers})
    for (const auto& name : names)
      if (!is_bare_png_name(name)) {
        std::fprintf(stderr, "make_sample_art: not a bare .png file name: '%s'\n", name.c_str());
        return 2;
      }
  try {
    draw_assets(argv[1], skins, wallpapers, slim);
    draw_pack_art(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
