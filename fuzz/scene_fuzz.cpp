// Arbitrary text as a scene file: loading it builds what it can, logs the rest and never crashes,
// and a frame over the result and unloading it are safe too.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::World* world = [] {
        engine::Log::SetEcho(false);
        engine::Content::SetRoot(std::string(TOVRA_SOURCE_DIR) + "/content");
        return new engine::World();
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::SceneManager::LoadSceneFromText("Fuzzed", text)) world->Step(1.0 / 60.0);
    world->UnloadScene(world->ActiveScene());
    world->Step(1.0 / 60.0);
    engine::Log::ClearCapture();
    return 0;
}
