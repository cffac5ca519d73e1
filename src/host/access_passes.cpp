#include "host/access_passes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace automation {
namespace render = platform::render;
using engine::Node;
using engine::Rect;

namespace {
engine::Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
}  // namespace

// A progress bar is named by the short words just before it ("Loading..."), else by its
// screen's title.
void name_progress_bars(std::vector<AccessItem>& items) {
    constexpr std::size_t kShort = 40;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].role != AccessRole::ProgressBar) continue;
        for (std::size_t j = i; j-- > 0;)
            if (items[j].role == AccessRole::Text || items[j].role == AccessRole::Heading) {
                if (items[j].role == AccessRole::Text && items[j].name.size() <= kShort) items[i].name = items[j].name;
                break;
            }
        for (std::size_t j = 0; items[i].name.empty() && j < items.size(); ++j)
            if (items[j].role == AccessRole::Heading) items[i].name = items[j].name;
    }
}

// Two buttons of one screen that say the same ("Save" under each wallpaper) are told apart by
// what stands above each in its column.
void tell_apart(std::vector<AccessItem>& items) {
    auto pressable = [](const AccessItem& i) { return i.role == AccessRole::Button || i.role == AccessRole::Link; };
    std::vector<AccessItem*> twins;
    for (auto& b : items)
        if (pressable(b) && std::count_if(items.begin(), items.end(), [&](const AccessItem& o) {
                                return pressable(o) && o.name == b.name;
                            }) > 1)
            twins.push_back(&b);
    for (AccessItem* twin : twins) {
        AccessItem& b = *twin;
        const AccessItem* best = nullptr;
        for (const auto& o : items) {
            if ((o.role != AccessRole::Text && o.role != AccessRole::Image) || o.name.empty()) continue;
            const float cx = o.rect.x + o.rect.w / 2;
            if (cx < b.rect.x || cx > b.rect.x + b.rect.w || o.rect.y + o.rect.h > b.rect.y) continue;
            if (!best || o.rect.y > best->rect.y) best = &o;
        }
        if (best) b.name += ", " + best->name;
    }
}

// Reading order: rows from the top, each read in the language's direction; an item whose middle
// lies within the first of a row's height joins that row. A group's members follow it.
void reading_order(std::vector<AccessItem>& items, bool rtl) {
    struct Entry {
        std::size_t first, count;  // a group with its members, or one item
        Rect rect;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t n = 1;
        while (i + n < items.size() && items[i + n].group == static_cast<int>(i)) ++n;
        entries.push_back({i, n, items[i].rect});
        i += n;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.rect.y < b.rect.y; });
    std::vector<Entry> ordered;
    for (std::size_t i = 0; i < entries.size();) {
        const Rect& head = entries[i].rect;
        std::size_t j = i + 1;
        while (j < entries.size() && centre(entries[j].rect).y < head.y + head.h) ++j;
        std::stable_sort(entries.begin() + static_cast<long>(i), entries.begin() + static_cast<long>(j),
                         [rtl](const Entry& a, const Entry& b) {
                             const float ax = centre(a.rect).x, bx = centre(b.rect).x;
                             if (std::abs(ax - bx) < 1) return a.rect.y < b.rect.y;
                             return rtl ? ax > bx : ax < bx;
                         });
        ordered.insert(ordered.end(), entries.begin() + static_cast<long>(i), entries.begin() + static_cast<long>(j));
        i = j;
    }
    std::vector<AccessItem> out;
    out.reserve(items.size());
    for (const Entry& e : ordered) {
        const int group = static_cast<int>(out.size());
        for (std::size_t k = 0; k < e.count; ++k) {
            out.push_back(items[e.first + k]);
            if (k > 0) out.back().group = group;
        }
    }
    items = std::move(out);
}

// The device's screens: the consent dialog and the ads as modal dialogs of their words and
// buttons; a banner's words as text.
void device_items(const std::vector<render::Overlay>& overlays, std::vector<AccessItem>& items) {
    for (std::size_t o = 0; o < overlays.size(); ++o) {
        const render::Overlay& ov = overlays[o];
        if (ov.items.empty()) continue;
        int group = -1;
        if (ov.modal) {
            AccessItem d;
            d.key = "d" + std::to_string(o);
            d.role = AccessRole::Dialog;
            d.rect = {0, 0, kAccessCanvasW, kAccessCanvasH};
            for (const auto& it : ov.items)
                if (!it.text.empty() && !it.on_tap && it.bold) {
                    d.name = it.text;
                    break;
                }
            for (const auto& it : ov.items)
                if (d.name.empty() && !it.text.empty() && !it.on_tap) d.name = it.text;
            group = static_cast<int>(items.size());
            items.push_back(d);
        }
        for (std::size_t k = 0; k < ov.items.size(); ++k) {
            const render::OverlayItem& it = ov.items[k];
            if (it.text.empty()) continue;
            if (!ov.modal && !it.blocks) continue;  // the notice: a live region of its own
            AccessItem a;
            a.key = "d" + std::to_string(o) + "." + std::to_string(k);
            a.role = it.on_tap ? AccessRole::Button : it.bold && it.font_size >= 56 ? AccessRole::Heading : AccessRole::Text;
            a.name = it.text;
            a.rect = it.rect;
            a.group = group;
            items.push_back(a);
        }
    }
}

}  // namespace automation
