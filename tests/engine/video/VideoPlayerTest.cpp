/*
 * Checks video decoding alone, then the player component built on it, against a clip whose frames
 * each have their own grey, so a picture read back from a texture tells its own frame number. The
 * fixture puts the player and the raw image it draws to on one object and counts the ready and
 * finished callbacks. Tests set a url, call Play and step the harness clock at 60 frames a second,
 * because opening and new pictures come with the steps, not inside the calls. Frame-exact mode is
 * static state shared by players, so the fixture sets it before a test and clears it after.
 */
#include "engine/video/VideoPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/testing/Harness.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// counter.mp4 (scripts/make_videos.sh): 64x48, 10 frames a second, 2 s; frame n is a flat grey of
// luma 16 + 10 n, which full-range RGB reads as about 11.64 n. A keyframe each second. A 440 Hz tone.
const std::string kData = std::string(TOVRA_SOURCE_DIR) + "/tests/engine/video/data";

// Rounding absorbs small colour conversion errors: frame 12 is a grey near 139.7, and a reading of
// 140 gives 12.03, so 12. A reading may be off by about 5 levels before it names a neighbouring
// frame.
int FrameOfGrey(const Texture& t) {
    return static_cast<int>(std::lround(t.GetPixel(t.Width() / 2, t.Height() / 2).r / 11.64));
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tovra-video-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, which is why the pattern is a
        // mutable string.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest() : h(Options()) {}
    // Static because it runs while h is still being constructed, before the fixture's own members
    // and SetUp are ready.
    static engine::testing::Harness::Options Options() {
        engine::testing::Harness::Options o;
        o.contentRoot = kData;
        return o;
    }
    void SetUp() override {
        VideoPlayer::SetFrameExact(true);
        AudioEngine::Install(h.world(), false);
        auto* obj = h.Create("Video");
        image = obj->AddComponent<RawImage>();
        player = obj->AddComponent<VideoPlayer>();
        player->targetRawImage = image;
        player->readyToPlay.push_back([this](VideoPlayer&) { ++ready; });
        player->finishedPlaying.push_back([this](VideoPlayer&) { ++finished; });
    }
    void TearDown() override { VideoPlayer::SetFrameExact(false); }
    // Asserts the shown picture is the frame due at the player's time.
    void ExpectShowsItsFrame() {
        // The small addition keeps a time such as 0.3, which may sum to just under 0.3, from
        // flooring to frame 2. At the very end 2.0 gives 20, so the cap holds the last frame, 19.
        std::int64_t due =
            std::min<std::int64_t>(19, static_cast<std::int64_t>(std::floor(player->time() * 10 + 1e-6)));
        // The number the player reports and the picture in the texture are checked apart, so a
        // right number over a stale picture still fails.
        EXPECT_EQ(player->shownFrame(), due) << "at " << player->time();
        EXPECT_EQ(FrameOfGrey(*player->texture()), due) << "at " << player->time();
    }
    engine::testing::Harness h;
    RawImage* image = nullptr;
    VideoPlayer* player = nullptr;
    int ready = 0, finished = 0;
};

} // namespace

TEST(VideoDecoder, ReadsEveryFrameInOrderAndSeeksToTheFrameShownAtATime) {
    VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(kData + "/counter.mp4", &error)) << error;
    EXPECT_EQ(d.info().width, 64);
    EXPECT_EQ(d.info().height, 48);
    EXPECT_DOUBLE_EQ(d.info().frameRate, 10.0);
    EXPECT_EQ(d.info().frameCount, 20);
    EXPECT_NEAR(d.info().length, 2.0, 1e-6);
    EXPECT_TRUE(d.info().hasAudio);
    VideoFrame f;
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(d.Next(f)) << n;
        EXPECT_EQ(f.index, n);
        EXPECT_NEAR(f.time, n / 10.0, 1e-6);
        Texture t(f.width, f.height);
        ASSERT_TRUE(t.SetPixels(f.pixels));
        EXPECT_EQ(FrameOfGrey(t), n);
    }
    // Running out is not final: the seeks below start from this spent decoder and must deliver
    // pictures again.
    EXPECT_FALSE(d.Next(f));

    struct Case {
        double seconds;
        std::int64_t frame;
    };
    // Across keyframes both ways, between frames (the earlier one is shown), past the end.
    for (Case c :
         {Case{1.55, 15}, Case{0.95, 9}, Case{1.0, 10}, Case{0.0, 0}, Case{1.99, 19}, Case{7.0, 19}}) {
        // Seek only sets the position; the following Next hands over the picture. 0.95 lies
        // between frame 9 at 0.9 and the keyframe at 1.0, so 9 is due.
        ASSERT_TRUE(d.Seek(c.seconds)) << c.seconds;
        ASSERT_TRUE(d.Next(f)) << c.seconds;
        EXPECT_EQ(f.index, c.frame) << c.seconds;
        Texture t(f.width, f.height);
        t.SetPixels(f.pixels);
        EXPECT_EQ(FrameOfGrey(t), c.frame) << c.seconds;
    }

    std::vector<float> samples;
    int channels = 0, rate = 0;
    ASSERT_TRUE(d.DecodeAudio(samples, channels, rate, &error)) << error;
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 22050);
    // With one channel the sample count over the rate is the length in seconds; the tolerance of
    // 0.06 s is 1323 samples either way.
    EXPECT_NEAR(samples.size() / 22050.0, 2.0, 0.06);
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f); // the tone, not silence
}

TEST(VideoDecoder, RefusesFilesItCannotPlayWithAReason) {
    TempDir dir;
    // Both streams are temporaries, closed at the end of their statement, so the files are
    // complete on disk before a decoder opens them.
    std::ofstream(dir.path / "garbage.mp4") << "this is not a video at all";
    std::ofstream(dir.path / "empty.mp4");
    for (std::string path : {(dir.path / "missing.mp4").string(), (dir.path / "garbage.mp4").string(),
                             (dir.path / "empty.mp4").string(),
                             std::string(TOVRA_SOURCE_DIR) + "/content/audio/narration/muy_bien.ogg"}) {
        VideoDecoder d;
        std::string error;
        EXPECT_FALSE(d.Open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        // A decoder whose Open failed must stay callable and answer false.
        VideoFrame f;
        EXPECT_FALSE(d.Next(f)) << path;
        EXPECT_FALSE(d.Seek(1)) << path;
    }
}

TEST_F(VideoPlayerTest, PlaysFrameForFrameOnTheClockAndFinishesOnceAtTheEnd) {
    player->url = "counter.mp4";
    player->Play();
    // Play only asks for the video; the next step opens it.
    EXPECT_FALSE(player->isPrepared());
    h.StepFrames(1);
    ASSERT_TRUE(player->isPrepared()) << player->error();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(image->texture, player->texture());
    EXPECT_EQ(player->width(), 64);
    EXPECT_EQ(player->frameCount(), 20);
    // 2 s at 60 Hz: every frame shows the picture due, none early or late.
    for (int i = 0; i < 118; ++i) {
        h.StepFrames(1);
        ExpectShowsItsFrame();
        // One wrong frame usually makes the following ones wrong too, so the loop stops at the
        // first failure.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(finished, 0);
    // The opening frame and the 118 above make 119/60 s, just short of 2 s. The next one reaches
    // the end, and the other two leave room for rounding.
    h.StepFrames(3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), player->length());
    EXPECT_EQ(player->shownFrame(), 19);
    // Resting at the end must not raise either callback again.
    h.StepFrames(30);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ready, 1);
    // Played again after the end, it starts over.
    player->Play();
    h.StepFrames(6);
    EXPECT_NEAR(player->time(), 0.1, 1e-6);
    ExpectShowsItsFrame();
}

TEST_F(VideoPlayerTest, PauseHoldsThePictureAndSeeksShowTheirFrameAtOnce) {
    player->url = "counter.mp4";
    player->Play();
    h.StepFrames(31); // 0.5 s of playing
    ExpectShowsItsFrame();
    player->Pause();
    EXPECT_TRUE(player->isPaused());
    double held = player->time();
    h.StepFrames(60);
    EXPECT_DOUBLE_EQ(player->time(), held);
    ExpectShowsItsFrame();

    struct Case {
        double seconds;
        std::int64_t frame;
    };
    // Backwards over a keyframe, forwards over one, out of range either way.
    for (Case c : {Case{0.25, 2}, Case{1.73, 17}, Case{-3.0, 0}, Case{99.0, 19}}) {
        // Seeking while paused still has to change the picture on the next step. 1.73 s gives
        // frame 17, and times outside the clip are clamped to its first or last frame.
        player->SetTime(c.seconds);
        h.StepFrames(1);
        EXPECT_EQ(player->shownFrame(), c.frame) << c.seconds;
        EXPECT_EQ(FrameOfGrey(*player->texture()), c.frame) << c.seconds;
    }
    player->SetFrame(12);
    // The time moves inside the call, but the picture needs a step.
    EXPECT_NEAR(player->time(), 1.2, 1e-9);
    h.StepFrames(1);
    EXPECT_EQ(player->frame(), 12);
    EXPECT_EQ(FrameOfGrey(*player->texture()), 12);
    player->Play();
    h.StepFrames(12); // 0.2 s
    // 1.2 s plus 0.2 s is 1.4 s, so playing goes on from the sought frame and not from where it
    // was paused.
    EXPECT_EQ(player->frame(), 14);
    ExpectShowsItsFrame();
    // Stop rewinds the time at once, and the first picture follows a step later. It does not count
    // as finishing.
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
    h.StepFrames(1);
    EXPECT_EQ(FrameOfGrey(*player->texture()), 0);
    EXPECT_EQ(finished, 0);
}

TEST_F(VideoPlayerTest, LoopingAndSpeedMoveTheTimeLineAsSet) {
    player->url = "counter.mp4";
    player->isLooping = true;
    player->playbackSpeed = 2.0f;
    player->Play();
    h.StepFrames(75); // 1.25 s at double speed (the frame it opens in counts): one loop point passed
    // 75/60 s at double speed is 2.5 s, which wraps to 0.5 s past the 2 s end. Finished is raised
    // at the loop point although playing goes on.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 0.5, 1e-6);
    ExpectShowsItsFrame();
    player->playbackSpeed = 0.0f;
    h.StepFrames(20);
    EXPECT_NEAR(player->time(), 0.5, 1e-6);
}

TEST_F(VideoPlayerTest, TheSoundTrackPlaysThroughTheTargetSourceInStep) {
    auto* source = player->gameObject()->AddComponent<AudioSource>();
    // Keeps the source from starting by itself, so what is heard comes from the player.
    source->playOnAwake = false;
    player->targetAudioSource = source;
    player->url = "counter.mp4";
    player->Play();
    h.StepFrames(1);
    ASSERT_TRUE(source->clip());
    EXPECT_NEAR(source->clip()->length(), 2.0, 0.06);
    EXPECT_TRUE(source->isPlaying());
    h.StepFrames(30);
    // The two clocks may differ by one frame of 1/60 s.
    EXPECT_NEAR(source->time(), player->time(), 1.0 / 60 + 1e-6);
    player->Pause();
    EXPECT_FALSE(source->isPlaying());
    player->SetTime(1.5);
    player->Play();
    // No step lies between Pause, SetTime, Play and this check: the calls act on the source
    // directly, and Play must start it at the sought time.
    EXPECT_NEAR(source->time(), 1.5, 1e-6);
    player->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(VideoPlayerTest, BadUrlsAreRefusedWithAClearErrorAndThePlayerStaysStopped) {
    TempDir outside;
    fs::copy_file(kData + "/counter.mp4", outside.path / "secret.mp4");
    TempDir content;
    std::ofstream(content.path / "garbage.mp4") << "no video here";
    fs::create_symlink(outside.path / "secret.mp4", content.path / "link.mp4");
    fs::copy_file(kData + "/counter.mp4", content.path / "good.mp4");
    std::string oldRoot = Content::Root();
    Content::SetRoot(content.path.string());
    // Both temporary folders share a parent, so this path leads to a real, playable file. The
    // refusal must therefore come from where the path leads and not from a missing file.
    std::string outsideRel = "../" + outside.path.filename().string() + "/secret.mp4";

    struct Case {
        std::string url;
        std::string why;
    };
    for (const Case& c : {Case{"", "no url is set"}, Case{"missing.mp4", "no such file"},
                          Case{outsideRel, "leaves the content folder"},
                          Case{"video/../../" + outsideRel, "leaves the content folder"},
                          Case{(outside.path / "secret.mp4").string(), "relative to the content folder"},
                          Case{"link.mp4", "leaves the content folder"},
                          Case{"http://127.0.0.1/x.mp4", "only files of the content folder"},
                          Case{"garbage.mp4", "cannot play \"garbage.mp4\""}}) {
        // One player goes through all the cases, so the log is emptied to keep an earlier case's
        // message from satisfying this one.
        Log::ClearCapture();
        int errors = 0;
        player->errorReceived.clear();
        // The callback refers to this pass's counter, so the one from the pass before is cleared
        // first.
        player->errorReceived.push_back([&](VideoPlayer&, const std::string&) { ++errors; });
        player->url = c.url;
        player->Play();
        // Several frames with exactly one error show that a refused url is not tried again each
        // frame.
        h.StepFrames(3);
        EXPECT_FALSE(player->isPrepared()) << c.url;
        EXPECT_FALSE(player->isPlaying()) << c.url;
        EXPECT_EQ(errors, 1) << c.url;
        EXPECT_NE(player->error().find(c.why), std::string::npos) << c.url << ": " << player->error();
        EXPECT_TRUE(Log::Contains("VideoPlayer: cannot play", LogLevel::Error)) << c.url;
    }
    EXPECT_EQ(ready, 0);
    // The same player then plays a good file.
    player->url = "good.mp4";
    // A successful Play also clears the error text left by the last refusal.
    player->Play();
    h.StepFrames(2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->error().empty());
    // The content root is static state, so it is put back before the temporary folder is deleted.
    Content::SetRoot(oldRoot);
}

TEST_F(VideoPlayerTest, WithoutFrameExactnessTheFrameNeverWaitsButPicturesStillArrive) {
    VideoPlayer::SetFrameExact(false);
    player->url = "counter.mp4";
    player->Play();
    h.StepFrames(1);
    EXPECT_FALSE(player->isPrepared()); // opening on the worker; this frame did not wait for it
    // A shown frame of 0 or more is taken as the sign that the first picture has arrived, by which
    // time the player must count as prepared.
    EXPECT_TRUE(h.WaitFor([&] { return player->shownFrame() >= 0; }));
    EXPECT_TRUE(player->isPrepared());
}
