/*
 * Builds a headless world for a test and steps it by a fixed amount of time per frame. The
 * constructor sets up process-wide state first (data folder, config overrides, stored settings,
 * content root, log capture) and creates the world last, so the world starts on that state. As the
 * state is shared by the whole process, two harnesses alive at once would overwrite each other's.
 */
#include "engine/testing/Harness.h"

#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StoredSettings.h"
#include "engine/net/HttpClient.h"
#include "engine/net/SmtpClient.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace engine::testing {

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) : options_(std::move(options)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovra-test-XXXXXX").string();
    // mkdtemp writes the final name into its argument, so it gets a writable, null-terminated
    // copy. On failure dataDir_ stays empty and the destructor removes no folder.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (char* made = ::mkdtemp(buf.data())) dataDir_ = made;
    AppData::SetPath(dataDir_);
    Config::ClearOverrides();
    StoredSettings::Reload();
    Content::SetRoot(options_.contentRoot.empty() ? std::string(TOVRA_SOURCE_DIR) + "/content"
                                                  : options_.contentRoot);
    Log::SetEcho(std::getenv("TOVRA_TEST_LOG") != nullptr);
    Log::ClearCapture();
    world_ = std::make_unique<World>();
    world_->AddHook(World::Phase::Input, [] {
        HttpClient::Instance().Pump();
        SmtpClient::Instance().Pump();
    });
}

Harness::~Harness() {
    // The world goes first, while the data folder still exists.
    world_.reset();
    StoredSettings::Reload();
    std::error_code ec;
    Files::WaitForWrites(); // nothing is written into the folder once it is gone
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
}

bool Harness::LoadScene(const std::string& name) {
    return SceneManager::LoadSceneNow(name);
}

bool Harness::LoadSceneText(const std::string& json, const std::string& name) {
    return SceneManager::LoadSceneFromText(name, json);
}

void Harness::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        world_->Step(options_.step);
}

void Harness::StepSeconds(double seconds) {
    double start = world_->clock().unscaledTime;
    // The tolerance absorbs rounding in the summed clock: half a second at 1/60 is 30 frames, not
    // 31.
    while (world_->clock().unscaledTime - start < seconds - 1e-9)
        world_->Step(options_.step);
}

bool Harness::StepUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    double start = world_->clock().unscaledTime;
    // Tested before the first step, so a condition that already holds costs no frame and a zero
    // timeout still gets one test.
    while (!condition()) {
        if (world_->clock().unscaledTime - start >= timeoutSeconds) return false;
        world_->Step(options_.step);
    }
    return true;
}

} // namespace engine::testing

namespace engine::testing {

bool Harness::WaitFor(const std::function<bool()>& condition, double realTimeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeoutSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        world_->Step(options_.step);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace engine::testing
