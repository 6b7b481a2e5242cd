/*
 * Plays a short clip through PlayMovie and checks the screen around it: the background and HUD,
 * the time labels, the slider and the fading controls. The fixture builds that screen by hand and
 * enables it last, which starts the movie. Slider presses go through VideoSliderPointer to the
 * movie, which pauses, seeks and resumes the player. Time passes only as frames are stepped, 60 to
 * a second, so the expected values follow from frame counts.
 */
#include "media/PlayMovie.h"
#include "media/VideoSliderPointer.h"

#include "engine/audio/AudioEngine.h"
#include "engine/testing/Harness.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "screens/HUD.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace engine;

namespace {

// The engine's test clip: 2 s, 10 frames a second (scripts/make_videos.sh).
class PlayMovieTest : public ::testing::Test {
protected:
    static engine::testing::Harness::Options Options() {
        engine::testing::Harness::Options o;
        // The player's url, "counter.mp4", is relative to this folder.
        o.contentRoot = std::string(TOVRA_SOURCE_DIR) + "/tests/engine/video/data";
        return o;
    }
    PlayMovieTest() : h(Options()) {}
    void SetUp() override {
        // A static switch that would outlast the test, so TearDown turns it off again.
        VideoPlayer::SetFrameExact(true);
        AudioEngine::Install(h.world(), false);
        hud = h.Create("HUD");
        hud->AddComponent<Tovra::Framework::HUD>();
        background = h.Create("Background");
        auto* root = h.Create("Movie");
        // Kept inactive until the references are set, because enabling the movie starts it and it
        // needs them by then.
        root->SetActive(false);
        auto* videoObj = h.Create("Video", root);
        image = videoObj->AddComponent<RawImage>();
        player = videoObj->AddComponent<VideoPlayer>();
        player->url = "counter.mp4";
        player->targetRawImage = image;
        auto* controls = h.Create("Controls", root);
        group = controls->AddComponent<CanvasGroup>();
        auto* sliderObj = h.Create("Slider", controls);
        slider = sliderObj->AddComponent<Slider>();
        relay = sliderObj->AddComponent<VideoSliderPointer>();
        relay->target = root;
        timeLabel = h.Create("Time", controls)->AddComponent<Text>();
        totalLabel = h.Create("Total", controls)->AddComponent<Text>();
        movie = root->AddComponent<PlayMovie>();
        movie->background = background;
        movie->video = image;
        movie->timeSlider = slider;
        movie->timeLabel = timeLabel;
        movie->totalTimeLabel = totalLabel;
        movie->controlsCanvasGroup = group;
        root->SetActive(true);
    }
    void TearDown() override { VideoPlayer::SetFrameExact(false); }

    engine::testing::Harness h;
    // These pointers are not owned: the objects belong to the harness's world.
    SceneObject* hud = nullptr;
    SceneObject* background = nullptr;
    RawImage* image = nullptr;
    VideoPlayer* player = nullptr;
    CanvasGroup* group = nullptr;
    Slider* slider = nullptr;
    VideoSliderPointer* relay = nullptr;
    Text* timeLabel = nullptr;
    Text* totalLabel = nullptr;
    PlayMovie* movie = nullptr;
};

} // namespace

TEST(PlayMovieFormat, MinutesAndSecondsPartsInTwoDigitsEach) {
    struct Case {
        double ms;
        const char* text;
    };
    // Parts of a second are cut off, so 999 ms is still "00:00", and 95000 ms is 95 s, or "01:35".
    // Hours are dropped: 3600000 ms is 60 minutes and wraps to "00:00". Negative times also read
    // zero.
    for (Case c : {Case{0, "00:00"}, Case{999, "00:00"}, Case{61000, "01:01"}, Case{95000, "01:35"},
                   Case{3599999, "59:59"}, Case{3600000, "00:00"}, Case{-5, "00:00"}})
        EXPECT_EQ(PlayMovie::FormatTime(c.ms), c.text) << c.ms;
}

TEST_F(PlayMovieTest, StartsWhenReadyFollowsTheVideoAndEndsAtNinetyNinePercent) {
    EXPECT_FALSE(movie->readyToPlay);
    h.StepFrames(1);
    ASSERT_TRUE(movie->readyToPlay) << player->error();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(background->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(image->gameObject()->activeSelf());

    // 72 frames at 60 a second make 1.2 s, which the label cuts down to one second.
    h.StepFrames(72); // about 1.2 s
    EXPECT_EQ(totalLabel->text, "00:02");
    EXPECT_EQ(timeLabel->text, "00:01");
    // The movie reads the player before the player moves in the same frame: one frame behind.
    EXPECT_NEAR(slider->value(), player->time() / player->length(), 1.0 / 120 + 1e-6);
    // The picture comes up from black over the first second.
    EXPECT_FLOAT_EQ(image->color.r, 1.0f);

    // 0.99 of 2 s is 1.98 s: the end is handled there, once, before the video runs out.
    EXPECT_TRUE(h.StepUntil([&] { return background->activeSelf(); }, 2.0));
    EXPECT_GT(player->time(), -1.0);
    // Allows two frames beyond 1.98 s, about 2.013 s in all.
    EXPECT_LE(h.world().clock().unscaledTime, 1.98 + 2.0 / 60 + 1e-9);
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(image->gameObject()->activeSelf());
    EXPECT_FALSE(player->isPlaying());

    // Enabled again, it replays from the start.
    movie->gameObject()->SetActive(false);
    // The first run ended with the picture hidden and the background shown, so enabling must undo
    // both as well as rewind.
    movie->gameObject()->SetActive(true);
    h.StepFrames(1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->time(), 0.05);
    EXPECT_FALSE(background->activeSelf());
    EXPECT_TRUE(image->gameObject()->activeSelf());
}

TEST_F(PlayMovieTest, ControlsStayTwoSecondsFadeOverTheThirdAndComeBackOnShow) {
    h.StepFrames(1);
    movie->Pause();   // the clip is short: hold it so the controls' clock can be watched
    h.StepFrames(89); // 1.5 s
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // The controls count down from 3, and the shown alpha is that count capped at 1. After 1 + 89
    // + 60 = 150 frames, or 2.5 s, 0.5 is left.
    h.StepFrames(60); // 2.5 s
    EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
    EXPECT_TRUE(group->gameObject()->activeSelf());
    h.StepFrames(33); // past 3 s
    EXPECT_FALSE(group->gameObject()->activeSelf());
    movie->ShowControls();
    EXPECT_TRUE(group->gameObject()->activeSelf());
    h.StepFrames(1);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(PlayMovieTest, DraggingTheSliderPausesSeeksKeepsTheControlsAndResumesOnRelease) {
    h.StepFrames(31);
    ASSERT_TRUE(player->isPlaying());
    PointerEventData e;
    relay->OnPointerDown(e);
    EXPECT_TRUE(movie->wasPlayingOnScrub);
    EXPECT_FALSE(player->isPlaying());
    // 0.75 of the 2 s clip is 1.5 s.
    slider->SetValue(0.75f); // the user drags
    EXPECT_NEAR(player->time(), 1.5, 1e-6);
    h.StepFrames(300); // far past the controls' three seconds
    EXPECT_TRUE(group->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_NEAR(player->time(), 1.5, 1e-6); // the value Update writes back is not taken as a seek
    // 1.5 s at 10 frames a second is frame 15.
    EXPECT_EQ(player->shownFrame(), 15);
    relay->OnPointerUp(e);
    EXPECT_TRUE(player->isPlaying());
    // Release starts the controls' three seconds afresh.
    EXPECT_FLOAT_EQ(movie->controlsAlpha, 3.0f);

    // Pressed while paused, it stays paused on release.
    movie->Pause();
    // The press records that the video was paused, so the release has nothing to resume.
    relay->OnPointerDown(e);
    relay->OnPointerUp(e);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(PlayMovieTest, AVideoThatCannotBeOpenedLeavesTheScreenAsItWas) {
    player->url = "../counter.mp4";
    // SetUp enabled the movie with the good clip, so the changed url has to be prepared
    // explicitly.
    player->Prepare();
    h.StepFrames(30);
    EXPECT_FALSE(movie->readyToPlay);
    EXPECT_FALSE(player->isPlaying());
    // The background and HUD give way only once the video is ready, so a failed opening leaves
    // them visible.
    EXPECT_TRUE(background->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_TRUE(h.LogContains("leaves the content folder", LogLevel::Error));
}
