// The tovra executable: loads the first scene of the build list (or the one asked for) and runs it,
// in a window or headless, until the app quits or the run time is over.
#include "AppWiring.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/FrameWait.h"
#include "engine/device/Input.h"
#include "engine/device/SdlInput.h"
#include "engine/net/HttpClient.h"
#include "engine/net/SmtpClient.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/testing/ScriptRunner.h"
#include "engine/video/VideoPlayer.h"

#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kUsage = R"(Usage: tovra [options]

  --headless          no window and no sound device; with --script or --run-for a fixed 60 Hz
                      clock that runs as fast as the machine allows, else app time in real time
  --data-dir DIR      the app data folder (user files, stored settings, settings.json);
                      default: the per-user data folder
  --content DIR       the content folder (scenes, templates, resources); default: the repository's
  --scene NAME        start in this scene instead of the first of the build list
  --run-for SECONDS   quit after this much app time
  --script FILE       play scripted input, one command a line ('#' starts a comment):
                        click PATH, down PATH, up PATH, drag PATH PATH   the pointer over objects
                        type TEXT      typed one character a frame (\n Return, \b Backspace)
                        key NAME       a key by its name (Return, Up, A, Escape, ...)
                        wait SECONDS   until-active PATH [TIMEOUT]   shot FILE (a PNG)
                        expect-log TEXT   expect-text PATH TEXT   quit
                      PATH is a scene object path from a root (Canvas/HUD/ContinueButton). A failed
                      expectation exits with status 1 and names the line; headless, the app quits
                      when the script ends
  --screenshot FILE   write the last frame to this PNG file at exit
  --log-file FILE     also write the log to this file
  --help              show this text

Settings come from settings.json in the data folder (a flat JSON object) and from their environment
variables, which win:
)";

struct Options {
    bool headless = false;
    std::string dataDir;
    std::string content;
    std::string scene;
    std::optional<double> runFor;
    std::string logFile;
    std::string script;
    std::string screenshot;
};

// Returns nullopt and prints why when the command line is wrong.
std::optional<Options> Parse(int argc, char** argv, bool& help) {
    Options o;
    auto value = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tovra: %s needs a value\n", name);
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir" || a == "--content" || a == "--scene" || a == "--run-for" ||
                   a == "--log-file" || a == "--script" || a == "--screenshot") {
            if (!(v = value(i, a.c_str()))) return std::nullopt;
            if (a == "--script")
                o.script = v;
            else if (a == "--screenshot")
                o.screenshot = v;
            else if (a == "--data-dir")
                o.dataDir = v;
            else if (a == "--content")
                o.content = v;
            else if (a == "--scene")
                o.scene = v;
            else if (a == "--log-file")
                o.logFile = v;
            else {
                char* end = nullptr;
                double s = std::strtod(v, &end);
                if (!end || *end || s < 0) {
                    std::fprintf(stderr, "tovra: --run-for needs a number of seconds, not '%s'\n", v);
                    return std::nullopt;
                }
                o.runFor = s;
            }
        } else {
            std::fprintf(stderr, "tovra: unknown option '%s' (see --help)\n", a.c_str());
            return std::nullopt;
        }
    }
    return o;
}

// What this run would use, named in the help: the data folder (made only by a real run) and the
// log's destinations.
void PrintWhereThingsGo(const Options& o) {
    std::error_code ec;
    const std::string chosen = o.dataDir.empty() ? engine::AppData::DefaultPath() : o.dataDir;
    const std::filesystem::path data = std::filesystem::absolute(chosen, ec);
    const std::string shown = ec ? chosen : data.lexically_normal().string();
    std::printf("\nThis run:\n  data folder  %s%s\n  settings     %s/settings.json\n", shown.c_str(),
                o.dataDir.empty() ? " (the default; --data-dir changes it)" : "", shown.c_str());
    if (o.logFile.empty())
        std::printf("  log          standard error (--log-file FILE keeps a copy)\n");
    else
        std::printf("  log          standard error and %s\n", o.logFile.c_str());
}

} // namespace

int main(int argc, char** argv) {
    AppWiring::Connect();
    bool help = false;
    auto options = Parse(argc, argv, help);
    if (help) {
        std::fputs(kUsage, stdout);
        std::fputs(engine::Config::Describe().c_str(), stdout);
        PrintWhereThingsGo(options ? *options : Options{});
        return 0;
    }
    if (!options) return 2;

    if (!options->logFile.empty() && !engine::Log::SetFile(options->logFile)) {
        std::fprintf(stderr, "tovra: cannot write the log file %s\n", options->logFile.c_str());
        return 2;
    }
    engine::AppData::SetPath(options->dataDir.empty() ? engine::AppData::DefaultPath() : options->dataDir);
    engine::Config::Load();
    if (!options->content.empty()) engine::Content::SetRoot(options->content);
    if (!engine::Files::Exists(engine::Content::PathOf("scenes/build.json"))) {
        std::fprintf(stderr, "tovra: no content in %s (scenes/build.json is missing)\n",
                     engine::Content::Root().c_str());
        return 2;
    }

    engine::HttpClient::Instance().SetOptions(engine::HttpClient::OptionsFromSettings());

    std::unique_ptr<engine::testing::ScriptRunner> script;
    if (!options->script.empty()) {
        script = std::make_unique<engine::testing::ScriptRunner>();
        std::string why;
        if (!script->LoadFile(options->script, &why)) {
            std::fprintf(stderr, "tovra: %s\n", why.c_str());
            return 2;
        }
    }

    engine::RendererOptions view;
    view.headless = options->headless;
    std::string error;
    auto renderer = engine::Renderer::Create(view, &error);
    if (!renderer && !options->headless) {
        engine::Log::Warning("No window (" + error + "); running headless.");
        view.headless = true;
        options->headless = true;
        renderer = engine::Renderer::Create(view, &error);
    }
    if (!renderer) {
        std::fprintf(stderr, "tovra: cannot start the renderer: %s\n", error.c_str());
        return 1;
    }

    engine::Camera::SetScreenSize(renderer->LogicalWidth(), renderer->LogicalHeight());
    if (!options->headless) engine::SdlInput::Start(renderer.get());

    // Headless runs with a script or a run time are exact: a fixed 60 Hz clock as fast as the machine
    // allows. Every other run follows the wall clock and rests between frames that change nothing.
    const bool fixedClock = options->headless && (script || options->runFor);
    engine::FrameWait::UseWindowEvents(!options->headless);

    engine::World world;
    engine::AudioEngine::Install(world, !options->headless);
    // Headless runs are exact frame for frame: a video frame waits for the picture it is due.
    engine::VideoPlayer::SetFrameExact(options->headless);
    // Requests move before routines run, so an answer is seen in the frame it arrives. The window's
    // input comes first and the script's after it, both before anything reads the frame's input.
    world.AddHook(engine::World::Phase::Input, [&] {
        engine::HttpClient::Instance().Pump();
        engine::SmtpClient::Instance().Pump();
        engine::Input::BeginFrame(world.clock().frameCount);
        if (!options->headless) {
            if (!engine::SdlInput::Pump(renderer.get())) world.Quit();
            if (engine::SdlInput::HadInput()) world.KeepAwake();
            if (engine::SdlInput::TakeWindowDamaged()) {
                renderer->Invalidate();
                world.KeepAwake();
            }
        }
        // A script plays frame by frame; requests are moved on by the pump, once a frame.
        if ((script && !script->finished()) || engine::HttpClient::Instance().RunningCount() > 0 ||
            engine::SmtpClient::Instance().RunningCount() > 0)
            world.KeepAwake();
    });
    // The script's hook comes right after the window's input and before the event system, which
    // the scene installs as it loads, so what the script does lands in the same frame. It is
    // detached before the world goes, whichever way main returns.
    if (script) {
        script->quitAtEnd = options->headless;
        script->Attach(world);
    }
    struct DetachScript {
        engine::testing::ScriptRunner* runner;
        ~DetachScript() {
            if (runner) runner->Detach();
        }
    } detachScript{script.get()};
    auto drawFrame = [&] {
        engine::FrameRenderer::Render(*renderer, world, [&](engine::Renderer& r) {
            // The UI draws here, over the world and under the post-render steps.
            engine::UiRenderer::Draw(r);
        });
    };
    world.AddHook(engine::World::Phase::Render, [&] {
        const bool picture = script && script->HasPendingShots();
        // On the fixed clock nobody sees a frame that no picture is taken of. Elsewhere every frame is
        // recorded, which is how the world learns that something moved; headless, nothing is drawn.
        if (fixedClock && !picture) return;
        drawFrame();
        if (options->headless && !picture) return;
        if (script) script->FrameDrawn(*renderer);
        renderer->Present();
    });

    std::string first = options->scene;
    if (first.empty()) {
        auto list = engine::SceneManager::BuildList();
        if (list.empty()) {
            std::fprintf(stderr, "tovra: the build list is empty\n");
            return 2;
        }
        first = list.front();
    }
    if (!engine::SceneManager::LoadSceneNow(first)) return 1;

    // Sleeps until the time; while requests are out, takes their answers in as they arrive and lets
    // the routines awaiting them go on at once, so a chain of requests moves at the network's pace,
    // not one request a frame.
    auto restUntil = [&](auto until) {
        auto& http = engine::HttpClient::Instance();
        for (;;) {
            const double left =
                std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) return;
            if (http.RunningCount() == 0) {
                std::this_thread::sleep_until(until);
                return;
            }
            if (http.WaitForActivity(left)) world.RunBetweenFrames();
        }
    };
    const double step = 1.0 / 60.0;
    // The longest rest: a safety net for anything that advances with time unannounced.
    const double maxRest = 0.5;
    auto last = std::chrono::steady_clock::now();
    bool rested = false;
    while (!world.quitRequested()) {
        if (options->runFor && world.clock().unscaledTime >= *options->runFor - 1e-9) break;
        double dt = step;
        if (!fixedClock) {
            auto now = std::chrono::steady_clock::now();
            dt = std::max(std::chrono::duration<double>(now - last).count(), 0.0);
            last = now;
            // A frame after a stall counts as at most a tenth of a second, as a player would; time
            // spent resting is time the app really had.
            if (!rested) dt = std::min(dt, 0.1);
        }
        const auto frameStart = std::chrono::steady_clock::now();
        world.Step(dt);
        if (fixedClock) {
            if (engine::HttpClient::Instance().RunningCount() > 0 ||
                engine::SmtpClient::Instance().RunningCount() > 0) {
                // Headless app time outruns the clock on the wall, but no server answers faster for
                // it: while a request is out, a frame takes its real sixtieth of a second, so a run of
                // so many seconds gives the network those seconds too.
                restUntil(frameStart + std::chrono::duration<double>(step));
            }
            continue;
        }
        int fps = world.clock().targetFrameRate > 0 ? world.clock().targetFrameRate : 60;
        auto nextFrame = last + std::chrono::duration<double>(1.0 / fps);
        const double due = world.SecondsUntilDue();
        rested = due > 0;
        if (!rested) {
            restUntil(nextFrame);
            continue;
        }
        // Nothing moves: rest until the next timed thing, an event or a wake-up, but never closer
        // to the last frame than the frame rate allows.
        auto until = std::max(nextFrame, std::chrono::steady_clock::now() +
                                             std::chrono::duration<double>(std::min(due, maxRest)));
        double seconds = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        engine::FrameWait::Wait(seconds);
    }
    int status = 0;
    if (!options->screenshot.empty()) {
        // The final state drawn once more, unshown: a presented window frame cannot be read back.
        drawFrame();
        if (!renderer->SaveScreenshot(options->screenshot)) {
            std::fprintf(stderr, "tovra: cannot write the screenshot %s\n", options->screenshot.c_str());
            status = 1;
        }
    }
    if (script && script->failed()) {
        std::fprintf(stderr, "tovra: script failed: %s\n", script->failure().c_str());
        status = 1;
    }
    if (script) script->Detach();
    world.Shutdown();
    engine::SdlInput::Stop();
    engine::HttpClient::Instance().WaitAll(2);
    engine::SmtpClient::Instance().WaitAll(2);
    return status;
}
