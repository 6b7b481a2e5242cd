/*
 * Checks how audio files and raw samples become clips, and how a cache shares the decoded result.
 * Fixtures are written through libsndfile into a fresh temporary directory and read back through
 * AudioClip::Load or AudioClipCache::Get, so the expected lengths, channel counts and peaks follow
 * from known input. Unusable arguments to FromSamples must throw, while an unusable file must give
 * null with a reason in the error string and in the log. The last test reads the audio under
 * TOVRA_SOURCE_DIR instead of a fixture.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipCache.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioClipCache;

namespace {

// Owns one uniquely named directory for the length of a test and deletes it with its contents on
// scope exit, even when an ASSERT returns early.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in the buffer it is given, so the pattern has to be
        // a writable string.
        std::string pattern = (fs::temp_directory_path() / "tovra-audio-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec, so this destructor does not
        // throw for it.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (fs::path(path) / name).string(); }
    fs::path path;
};

// A sine written through libsndfile in the given container and codec.
void WriteSine(const std::string& path, int format, int channels, int rate, int frames) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT macros return from the enclosing function, which is why this helper has to return
    // void.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // Samples are interleaved: frame i of channel c sits at i * channels + c, and both channels of
    // a stereo file get the same wave.
    std::vector<float> data(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[i * channels + c] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / rate);
    // The writef form counts frames, not single floats, so the channel count is not multiplied in
    // here.
    sf_writef_float(f, data.data(), frames);
    // Closing completes the file, which must happen before a test loads it.
    sf_close(f);
}

} // namespace

TEST(AudioClip, LengthIsExactlySamplesOverFrequency) {
    struct Case {
        std::size_t frames;
        int channels;
        int rate;
    };
    // The cases separate frames from floats: 22050 stereo frames are 44100 floats but last 0.5 s.
    // An empty clip is valid and has length 0.
    for (Case c :
         {Case{44100, 1, 44100}, Case{22050, 2, 44100}, Case{1, 1, 48000}, Case{3, 2, 7}, Case{0, 1, 8000}}) {
        auto clip =
            AudioClip::FromSamples("c", std::vector<float>(c.frames * c.channels), c.channels, c.rate);
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        // Exact equality on purpose: 3 frames at 7 Hz has no finite binary value, so a length
        // passed through float would differ from this double division.
        EXPECT_EQ(clip->length(), static_cast<double>(c.frames) / c.rate) << c.frames << "/" << c.rate;
    }
}

TEST(AudioClip, FromSamplesRejectsWhatCannotBeAClip) {
    // Six floats divide evenly into three channels, so only the channel count can be the reason
    // for the throw.
    EXPECT_THROW(AudioClip::FromSamples("c", std::vector<float>(6), 3, 44100), std::invalid_argument);
    EXPECT_THROW(AudioClip::FromSamples("c", std::vector<float>(6), 0, 44100), std::invalid_argument);
    EXPECT_THROW(AudioClip::FromSamples("c", std::vector<float>(6), 1, 0), std::invalid_argument);
    // Five floats would leave half a stereo frame at the end.
    EXPECT_THROW(AudioClip::FromSamples("c", std::vector<float>(5), 2, 44100), std::invalid_argument);
}

TEST(AudioClip, LoadsWavAndOggVorbis) {
    TempDir dir;
    WriteSine(dir.File("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 11025);
    WriteSine(dir.File("stereo.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 44100);

    auto wav = AudioClip::Load(dir.File("mono.wav"));
    ASSERT_NE(wav, nullptr);
    // The name is the file name without directory or extension.
    EXPECT_EQ(wav->name, "mono");
    EXPECT_EQ(wav->channels(), 1);
    EXPECT_EQ(wav->frequency(), 22050);
    EXPECT_EQ(wav->samples(), 11025u);
    // 11025 frames at 22050 Hz is half a second.
    EXPECT_DOUBLE_EQ(wav->length(), 0.5);
    float peak = 0;
    for (float v : wav->data())
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f); // 16-bit PCM decoded back to float at its scale

    auto ogg = AudioClip::Load(dir.File("stereo.ogg"));
    ASSERT_NE(ogg, nullptr);
    // Vorbis is lossy, so the shape of the result is compared and not its sample values.
    EXPECT_EQ(ogg->channels(), 2);
    EXPECT_EQ(ogg->frequency(), 44100);
    EXPECT_EQ(ogg->samples(), 44100u);
    EXPECT_EQ(ogg->data().size(), 2u * 44100u);
}

TEST(AudioClip, LoadFailuresAreNullAndExplained) {
    TempDir dir;
    WriteSine(dir.File("surround.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 8000, 100);
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the load.
    std::ofstream(dir.File("noise.ogg")) << "this is not audio";
    fs::create_directory(dir.File("folder.wav"));

    struct Case {
        std::string file;
        std::string reason;
    };
    for (const Case& c : {Case{"missing.wav", "no such file"}, Case{"noise.ogg", "could not be loaded"},
                          Case{"surround.wav", "3 channels"}, Case{"folder.wav", "not a regular file"}}) {
        std::string error;
        // Emptied each round so that an entry from an earlier case cannot satisfy the log check
        // below.
        engine::Log::ClearCapture();
        EXPECT_EQ(AudioClip::Load(dir.File(c.file), &error), nullptr) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_TRUE(engine::Log::Contains(c.file, engine::LogLevel::Error));
    }
}

TEST(AudioClipCache, SharesOneDecodingPerFileAndForgetsFailures) {
    TempDir dir;
    AudioClipCache cache;
    WriteSine(dir.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800);
    // The directory must exist for sub/../a.wav to resolve on the file system.
    fs::create_directory(dir.File("sub"));

    auto first = cache.Get(dir.File("a.wav"));
    ASSERT_NE(first, nullptr);
    // Comparing the pointers shows that both spellings reach one clip object, not two equal
    // decodings.
    EXPECT_EQ(cache.Get(dir.File("sub/../a.wav")), first) << "another spelling of the same path";
    EXPECT_EQ(cache.Size(), 1u);

    EXPECT_EQ(cache.Get(dir.File("b.wav")), nullptr);
    EXPECT_FALSE(cache.Contains(dir.File("b.wav")));
    WriteSine(dir.File("b.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 80);
    EXPECT_NE(cache.Get(dir.File("b.wav")), nullptr) << "a file that appears later is found";

    cache.Remove(dir.File("a.wav"));
    auto again = cache.Get(dir.File("a.wav"));
    // first still holds the old clip, so its address cannot be reused and a different pointer
    // proves a new decoding.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->samples(), 800u);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(AudioClip, ShippedNarrationAndSoundsDecode) {
    const fs::path content = fs::path(TOVRA_SOURCE_DIR) / "content" / "audio";
    struct Case {
        std::string file;
        double minSeconds, maxSeconds;
    };
    // The bounds are wide, so a re-recorded file passes while a truncated or badly overlong one
    // does not.
    for (const Case& c :
         {Case{"narration/bienvenido.ogg", 0.8, 4}, Case{"narration/muy_bien.ogg", 0.5, 3},
          Case{"narration/intenta_de_nuevo.ogg", 0.8, 4}, Case{"narration/toca_continuar.ogg", 1.0, 5},
          Case{"narration/cuanto_ahorras.ogg", 1.0, 5}, Case{"sfx/click.wav", 0.01, 0.1},
          Case{"sfx/ok.wav", 0.1, 0.5}, Case{"sfx/error.wav", 0.1, 0.5}}) {
        auto clip = AudioClip::Load((content / c.file).string());
        ASSERT_NE(clip, nullptr) << c.file;
        EXPECT_GT(clip->length(), c.minSeconds) << c.file;
        EXPECT_LT(clip->length(), c.maxSeconds) << c.file;
        float peak = 0;
        for (float v : clip->data())
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f) << c.file << " is near silent";
    }
}
