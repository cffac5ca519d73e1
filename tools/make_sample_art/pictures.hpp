#pragma once

#include "canvas.hpp"

// The product's pictures, each drawn into a canvas of its own size.
namespace art {

void wallpaper_sunset(Canvas& canvas);  // 1080x1920
void wallpaper_night(Canvas& canvas);   // 1080x1920

void addon1_card(Canvas& canvas);   // 540x540
void addon2_card(Canvas& canvas);   // 540x540
void addon1_large(Canvas& canvas);  // 1024x576
void addon2_large(Canvas& canvas);
void addon3_large(Canvas& canvas);  // placeholders for add-ons to come
void addon4_large(Canvas& canvas);
void addon1_shot1(Canvas& canvas);  // 800x450
void addon1_shot2(Canvas& canvas);
void addon2_shot1(Canvas& canvas);
void addon2_shot2(Canvas& canvas);

void app_icon(Canvas& canvas);            // 512x512
void rating_star(Canvas& canvas, bool on);  // 128x128, transparent around the star

enum class PackIcon { RaidersBehaviour, RaidersResources, GlowOres, Starter };
void pack_icon(Canvas& canvas, PackIcon which);  // 256x256

void background(Canvas& canvas);                   // 1080x1920, behind every panel
void skin_preview(Canvas& canvas, int skin_index, bool slim);  // 256x512, the character from the front

enum class Icon { Addons, Skins, Wallpapers, Rate, Share, Policy, Back, Close, Video, Install, Save, Tick, Notice, Failure, Retry };
void icon(Canvas& canvas, Icon which);  // 128x128 white glyph on transparent, for tinting

}  // namespace art
