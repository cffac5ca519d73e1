#pragma once
#include <cstdint>

namespace engine {

// Bumped by every change that can alter what is drawn; the renderer redraws when it moves.
std::uint64_t visual_revision();
void mark_visual_change();

// Bumped by the changes that alter what a screen reader would say or where: a node shown,
// hidden, moved, added or removed, a text, a picture, a fill or a button's state. A turning figure
// or a pressed shade leaves it alone, so the accessible layer is rebuilt only when it must be.
std::uint64_t semantic_revision();
void mark_semantic_change();

}  // namespace engine
