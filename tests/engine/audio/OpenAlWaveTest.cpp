// OpenAL Soft reads its configuration once per process, so the device is opened in a child (this
// same test program, run for the one child test) whose ALSOFT_CONF points at the wave writer.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr double kClipSeconds = 0.6;
constexpr const char* kChildMode = "TOVRA_AUDIO_WAVE_CHILD";

std::shared_ptr<AudioClip> Tone() {
    const int rate = 44100;
    std::vector<float> data(static_cast<std::size_t>(kClipSeconds * rate));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate));
    return AudioClip::FromSamples("tone", std::move(data), 1, rate);
}

constexpr const char* kNarration = "audio/narration/muy_bien.ogg";

struct Heard {
    double seconds = 0; // time the file sounds, in 10 ms windows
    double rms = 0;
    double crossingsPerSecond = 0;
    double span = 0; // from the first to the last window that sounds at all
};

// Speech has quiet stretches between words: what is compared is the stretch from the first to the
// last 10 ms window above a whisper.
double SoundingSpan(const AudioClip& clip) {
    const auto& d = clip.data();
    const int ch = clip.channels();
    const std::size_t window = static_cast<std::size_t>(clip.frequency()) / 100;
    std::size_t first = 0, last = 0;
    bool any = false;
    for (std::size_t w = 0; w + window <= clip.samples(); w += window) {
        double e = 0;
        for (std::size_t i = w; i < w + window; ++i)
            e += static_cast<double>(d[i * ch]) * d[i * ch];
        if (std::sqrt(e / window) > 0.01) {
            if (!any) first = w;
            last = w + window;
            any = true;
        }
    }
    return any ? static_cast<double>(last - first) / clip.frequency() : 0.0;
}

// Plays the tone through the wave writer in a child process (`mode`: "real" advances on the real
// clock, "fast" three times faster, "stall" on the real clock with one long frame whose time the
// clock leaves out) and measures what the file holds.
Heard PlayInChild(const std::string& mode) {
    std::string pattern = (fs::temp_directory_path() / "tovra-alsoft-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path wav = dir / "out.wav";
    const fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TOVRA_AUDIO=", 0) != 0) env.emplace_back(*e); // the child wants the device
    env.push_back("ALSOFT_CONF=" + conf.string());
    env.push_back(std::string(kChildMode) + "=" + mode);
    // OpenAL Soft keeps some allocations until exit; the child's verdict is its test result alone.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=OpenAlWave.Child";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    int status = -1;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";

    Heard heard;
    auto written = AudioClip::Load(wav.string());
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!written) {
        ADD_FAILURE() << "the wave writer left no readable file";
        return heard;
    }
    // Count the 10 ms windows that sound: a machine under load may leave a gap (an underrun) in the
    // stream, which moves the tone's end but leaves the time it sounds alone.
    const auto& d = written->data();
    const int ch = written->channels();
    const std::size_t window = static_cast<std::size_t>(written->frequency()) / 100;
    std::size_t frames = 0;
    double energy = 0;
    int crossings = 0;
    for (std::size_t w = 0; w + window <= written->samples(); w += window) {
        double e = 0;
        int c = 0;
        for (std::size_t i = w; i < w + window; ++i) {
            e += static_cast<double>(d[i * ch]) * d[i * ch];
            c += i > w && (d[(i - 1) * ch] < 0) != (d[i * ch] < 0);
        }
        if (std::sqrt(e / window) > 0.05) {
            frames += window;
            energy += e;
            crossings += c;
        }
    }
    heard.span = SoundingSpan(*written);
    if (frames == 0) return heard;
    heard.seconds = static_cast<double>(frames) / written->frequency();
    heard.rms = std::sqrt(energy / static_cast<double>(frames));
    heard.crossingsPerSecond = crossings / heard.seconds;
    std::printf("%s clock: heard %.3f s, rms %.3f, %.0f zero crossings a second\n", mode.c_str(),
                heard.seconds, heard.rms, heard.crossingsPerSecond);
    return heard;
}

} // namespace

// The app's path: a world whose audio is installed with the device, and an audio source playing a
// narration asset, stepped on the real clock as the app's main loop steps it.
void PlayNarrationThroughTheWorld() {
    engine::testing::Harness h;
    AudioListener::SetPaused(false);
    auto& system = AudioEngine::Install(h.world(), true);
    ASSERT_STREQ(system.BackendName(), "OpenAL Soft");
    auto clip = Resources::LoadPath<AudioClip>(kNarration);
    ASSERT_TRUE(clip);
    auto* source = h.Create("Narrator")->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->Play();
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (std::chrono::duration<double>(last - start).count() < clip->length() + 0.4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        auto now = std::chrono::steady_clock::now();
        h.world().Step(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    EXPECT_FALSE(source->isPlaying());
}

TEST(OpenAlWave, Child) {
    const char* mode = std::getenv(kChildMode);
    if (!mode) GTEST_SKIP() << "runs only as the child of the other OpenAlWave tests";
    if (std::string(mode) == "narration") {
        PlayNarrationThroughTheWorld();
        return;
    }
    const double speed = std::string(mode) == "fast" ? 3.0 : 1.0;
    // Longer than the most the stream queues: the device runs dry.
    const auto stall = std::chrono::milliseconds(std::string(mode) == "stall" ? 400 : 0);
    std::chrono::steady_clock::duration leftOut{};
    AudioListener::SetPaused(false);
    AudioSystem system(AudioOutput::Device);
    ASSERT_TRUE(system.HasDevice());
    ASSERT_STREQ(system.BackendName(), "OpenAL Soft");
    auto voice = system.CreateVoice();
    voice->SetClip(Tone());
    voice->Play();
    // The wave writer consumes at the pace of a real device.
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    double clock = 0;
    // Go on past the end, so that the queued tail reaches the file.
    while (std::chrono::duration<double>(last - start - leftOut).count() < kClipSeconds + 0.4) {
        if (stall.count() > 0 && leftOut.count() == 0 && clock >= 0.2) {
            std::this_thread::sleep_for(stall);
            const auto now = std::chrono::steady_clock::now();
            leftOut = now - last;
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto now = std::chrono::steady_clock::now();
        const double dt = speed * std::chrono::duration<double>(now - last).count();
        last = now;
        system.Advance(dt);
        clock += dt;
        ASSERT_EQ(voice->isPlaying(), clock < kClipSeconds - 1e-6) << "at " << clock << " s";
    }
    auto stats = system.backend().Stats();
    EXPECT_GT(stats.framesSubmitted, 0u);
    if (speed > 1.0) {
        EXPECT_GT(stats.framesDropped, 0u) << "a clock ahead of the device is caught up by dropping";
    }
    if (stall.count() > 0) {
        EXPECT_GE(stats.underruns, 1) << "the stream started again after it ran dry";
    }
    std::printf("submitted %llu frames, dropped %llu, underruns %d\n",
                static_cast<unsigned long long>(stats.framesSubmitted),
                static_cast<unsigned long long>(stats.framesDropped), stats.underruns);
}

TEST(OpenAlWave, WritesTheToneItPlayed) {
    if (std::getenv(kChildMode)) GTEST_SKIP();
    Heard heard = PlayInChild("real");
    EXPECT_NEAR(heard.seconds, kClipSeconds, 0.03);
    EXPECT_GT(heard.rms, 0.15); // a sine of amplitude 0.5 has an RMS of about 0.35
    EXPECT_NEAR(heard.crossingsPerSecond, 880.0, 30.0) << "a 440 Hz tone, not noise";
}

TEST(OpenAlWave, AStreamThatRanDryStartsAgainAndLosesNothing) {
    if (std::getenv(kChildMode)) GTEST_SKIP();
    // A long frame (a scene loading) lets the device run dry; the tone goes on after a gap, whole.
    Heard heard = PlayInChild("stall");
    EXPECT_NEAR(heard.seconds, kClipSeconds, 0.03);
}

TEST(OpenAlWave, ClockAheadOfTheDeviceIsCaughtUpNotLagged) {
    if (std::getenv(kChildMode)) GTEST_SKIP();
    // The clip ends after 0.2 s of real time; the sound may trail it by the stream's bounded
    // latency, but not play out its whole 0.6 s.
    Heard heard = PlayInChild("fast");
    EXPECT_GT(heard.seconds, 0.1);
    EXPECT_LT(heard.seconds, 0.2 + 0.25 + 0.03);
}

TEST(OpenAlWave, NarrationPlayedByASourceComesOutWhole) {
    if (std::getenv(kChildMode)) GTEST_SKIP();
    engine::testing::Harness h; // the repository's content
    auto clip = Resources::LoadPath<AudioClip>(kNarration);
    ASSERT_TRUE(clip);
    Heard heard = PlayInChild("narration");
    EXPECT_NEAR(heard.span, SoundingSpan(*clip), 0.05);
    EXPECT_GT(heard.rms, 0.02);
}
