// The scene loader on any text, with the app's components registered: a refusal is a
// SceneError; no crash, no leak, no unbounded time or memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // Includes resolve beside the seeds, which hold a few small parts to include.
        engine::SceneLoader::load_text(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json",
                                       PACKDECK_FUZZ_CORPUS "/scene");
    } catch (const engine::SceneError&) {
    }
    return 0;
}
