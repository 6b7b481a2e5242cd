// OpenAL Soft reads its configuration once per process, so the device is opened in a child (this
// same test program, run for the one child test) whose ALSOFT_CONF points at the wave writer.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"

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
constexpr const char* kChildFlag = "TOVRA_AUDIO_WAVE_CHILD";

std::shared_ptr<AudioClip> Tone() {
    const int rate = 44100;
    std::vector<float> data(static_cast<std::size_t>(kClipSeconds * rate));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate));
    return AudioClip::FromSamples("tone", std::move(data), 1, rate);
}

int RunChild(const std::string& conf) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("ALSOFT_CONF=" + conf);
    env.push_back(std::string(kChildFlag) + "=1");
    // OpenAL Soft keeps some allocations until exit; the child's verdict is its test result alone.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=OpenAlWave.ChildPlaysAToneThroughTheDevice";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(OpenAlWave, ChildPlaysAToneThroughTheDevice) {
    if (!std::getenv(kChildFlag))
        GTEST_SKIP() << "runs only as the child of OpenAlWave.WritesTheToneItPlayed";
    AudioListener::SetPaused(false);
    AudioSystem system(AudioOutput::Device);
    ASSERT_TRUE(system.HasDevice());
    ASSERT_STREQ(system.BackendName(), "OpenAL Soft");
    auto voice = system.CreateVoice();
    voice->SetClip(Tone());
    voice->Play();
    // The wave writer consumes at the pace of a real device: advance on the real clock.
    auto last = std::chrono::steady_clock::now();
    const auto start = last;
    bool endedInTime = false;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto now = std::chrono::steady_clock::now();
        system.Advance(std::chrono::duration<double>(now - last).count());
        last = now;
        double elapsed = std::chrono::duration<double>(now - start).count();
        if (!voice->isPlaying() && elapsed < kClipSeconds + 0.05) endedInTime = true;
        if (elapsed > kClipSeconds + 0.4) // let the queued tail reach the file
            break;
    }
    EXPECT_TRUE(endedInTime);
    EXPECT_FALSE(voice->isPlaying());
    auto stats = system.backend().Stats();
    EXPECT_GT(stats.framesSubmitted, 0u);
    std::printf("submitted %llu frames, dropped %llu, underruns %d\n",
                static_cast<unsigned long long>(stats.framesSubmitted),
                static_cast<unsigned long long>(stats.framesDropped), stats.underruns);
}

TEST(OpenAlWave, WritesTheToneItPlayed) {
    if (std::getenv(kChildFlag)) GTEST_SKIP();
    std::string pattern = (fs::temp_directory_path() / "tovra-alsoft-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path wav = dir / "out.wav";
    const fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";

    ASSERT_EQ(RunChild(conf.string()), 0);
    auto written = AudioClip::Load(wav.string());
    ASSERT_NE(written, nullptr);
    ASSERT_GE(written->channels(), 1);

    // The tone's stretch: first to last sample clearly above silence, on the first channel.
    const auto& d = written->data();
    const int ch = written->channels();
    std::size_t first = written->samples(), last = 0;
    double energy = 0;
    for (std::size_t i = 0; i < written->samples(); ++i) {
        float v = d[i * ch];
        if (std::fabs(v) > 0.05f) {
            first = std::min(first, i);
            last = i;
        }
        energy += static_cast<double>(v) * v;
    }
    ASSERT_LT(first, last) << "the file holds only silence";
    const double heard = static_cast<double>(last - first + 1) / written->frequency();
    EXPECT_NEAR(heard, kClipSeconds, 0.05);
    // A 0.5 sine has an RMS of about 0.35; OpenAL may pan mono to stereo a little lower.
    const double rms = std::sqrt(energy / static_cast<double>(last - first + 1));
    EXPECT_GT(rms, 0.15);
    // And it is the tone, not noise: a 440 Hz sine crosses zero 880 times a second.
    int crossings = 0;
    for (std::size_t i = first + 1; i <= last; ++i)
        crossings += (d[(i - 1) * ch] < 0) != (d[i * ch] < 0);
    EXPECT_NEAR(crossings / heard, 880.0, 20.0);
    std::printf("heard %.3f s, rms %.3f, %d zero crossings, %d channels at %d Hz\n", heard, rms, crossings,
                ch, written->frequency());
    std::error_code ec;
    fs::remove_all(dir, ec);
}
