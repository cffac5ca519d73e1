#include "screens/selection_views.hpp"

#include <algorithm>
#include <limits>

#include <string>

#include "engine/log.hpp"
#include "screens/pending_save.hpp"
#include "screens/select_mod.hpp"

ENGINE_COMPONENT(SetSkinImage);
ENGINE_COMPONENT(PendingSaveView);
ENGINE_COMPONENT(Select1024);
ENGINE_COMPONENT(SetScreen);
ENGINE_COMPONENT(ScrollImage);

namespace {

template <class T>
void show(const engine::Ref<T>& r, bool visible) {
    r.object().set_active(visible);
}

// Optional slots: an empty one (or one whose object is gone) is skipped.
template <class T>
void show_if_set(const engine::Ref<T>& r, bool visible) {
    if (r) r.object().set_active(visible);
}

void move_y(engine::Node& n, float dy) {
    auto p = n.position();
    p.y += dy;
    n.set_position(p);
}

}  // namespace

void SetSkinImage::describe(engine::TypeBuilder<SetSkinImage>& t) {
    t.field("one1", &SetSkinImage::one1)
        .field("one2", &SetSkinImage::one2)
        .field("one3", &SetSkinImage::one3)
        .field("one4", &SetSkinImage::one4)
        .field("one5", &SetSkinImage::one5)
        .field("one6", &SetSkinImage::one6)
        .field("wall1", &SetSkinImage::wall1)
        .field("wall2", &SetSkinImage::wall2);
}

void SetSkinImage::on_enable() {
    const engine::Ref<engine::Image>* skins[] = {&one1, &one2, &one3, &one4, &one5, &one6};
    for (auto* s : skins) show(*s, false);
    show(wall1, false);
    show(wall2, false);
    if (SelectMod::SKIN >= 1 && SelectMod::SKIN <= 6) {
        show(*skins[SelectMod::SKIN - 1], true);
    } else if (SelectMod::WALL == 2) {
        show(wall2, true);
    } else if (SelectMod::WALL == 1) {
        show(wall1, true);
    }
    engine::log_info(std::to_string(SelectMod::MOD));
}

void PendingSaveView::describe(engine::TypeBuilder<PendingSaveView>& t) {
    t.field("skin1", &PendingSaveView::skin1)
        .field("skin2", &PendingSaveView::skin2)
        .field("skin3", &PendingSaveView::skin3)
        .field("skin4", &PendingSaveView::skin4)
        .field("skin5", &PendingSaveView::skin5)
        .field("skin6", &PendingSaveView::skin6)
        .field("wall1", &PendingSaveView::wall1)
        .field("wall2", &PendingSaveView::wall2);
}

void PendingSaveView::on_enable() {
    const gallery::PendingSave next = gallery::pending_save();
    const engine::Ref<engine::Node>* skins[] = {&skin1, &skin2, &skin3, &skin4, &skin5, &skin6};
    for (int n = 0; n < 6; ++n) show(*skins[n], next.skin == n + 1);
    show(wall1, next.wallpaper == 1);
    show(wall2, next.wallpaper == 2);
}

void Select1024::describe(engine::TypeBuilder<Select1024>& t) {
    t.field("a1024", &Select1024::a1024)
        .field("b1024", &Select1024::b1024)
        .field("c1024", &Select1024::c1024)
        .field("d1024", &Select1024::d1024);
}

void Select1024::on_enable() {
    const engine::Ref<engine::Image>* pictures[] = {&a1024, &b1024, &c1024, &d1024};
    for (auto* p : pictures) show(*p, false);
    if (SelectMod::MOD >= 1 && SelectMod::MOD <= 4) show(*pictures[SelectMod::MOD - 1], true);
}

void SetScreen::describe(engine::TypeBuilder<SetScreen>& t) {
    t.field("one", &SetScreen::one)
        .optional("one1", &SetScreen::one1)
        .optional("two", &SetScreen::two)
        .optional("two1", &SetScreen::two1);
}

void SetScreen::on_enable() {
    show(one, false);
    show_if_set(two, false);
    show_if_set(one1, false);
    show_if_set(two1, false);
    if (SelectMod::MOD == 1) {
        show(one, true);
        show_if_set(two, true);
    } else if (SelectMod::MOD == 2) {
        show_if_set(one1, true);
        show_if_set(two1, true);
    }
    engine::log_info(std::to_string(SelectMod::MOD));
}

void ScrollImage::describe(engine::TypeBuilder<ScrollImage>& t) {
    t.field("image", &ScrollImage::image).field("text", &ScrollImage::text);
}

namespace {

// In a frame that clips it, the picture keeps covering the frame: a drag never shows the frame's
// empty fill beside it. Returns how far it may lie from the frame's centre (none for a picture
// no taller than its frame); elsewhere it has no such bound.
float cover_limit(engine::Node& picture) {
    engine::Node* frame = picture.parent();
    if (!frame || !frame->clips()) return std::numeric_limits<float>::infinity();
    return std::max(0.0f, (picture.size().y - frame->size().y) / 2);
}

}  // namespace

void ScrollImage::on_drag(float, float dy) {
    // Only the sign of the vertical movement counts; none at all counts as downwards.
    engine::Node& picture = image.object();
    const float y = picture.position().y;
    const float step = dy > 0 ? (y < 300 ? 7.0f : 0.0f) : (y > -250 ? -7.0f : 0.0f);
    if (step == 0) return;
    const float limit = cover_limit(picture);
    const float to = std::clamp(y + step, -limit, limit);
    if (to == y) return;
    // The strip moves 20 for every 7 of the picture, also for a shortened step.
    move_y(picture, to - y);
    move_y(text.object(), (to - y) * 20 / 7);
}
