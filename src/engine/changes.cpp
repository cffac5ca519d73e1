#include "engine/changes.hpp"

namespace engine {
namespace {
std::uint64_t g_revision = 1;
std::uint64_t g_semantic = 1;
}
std::uint64_t visual_revision() { return g_revision; }
void mark_visual_change() { ++g_revision; }
std::uint64_t semantic_revision() { return g_semantic; }
void mark_semantic_change() {
    ++g_semantic;
    ++g_revision;
}
}  // namespace engine
