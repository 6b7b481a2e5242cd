#include "media/VideoDisplay.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RatioFitter.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "screens/HUD.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The engine's test clip: 2 s, 64x48, 10 frames a second (scripts/make_videos.sh).
class VideoDisplayTest : public ::testing::Test {
protected:
    static engine::testing::Harness::Options Options() {
        engine::testing::Harness::Options o;
        o.contentRoot = std::string(TOVRA_SOURCE_DIR) + "/tests/engine/video/data";
        return o;
    }
    VideoDisplayTest() : h(Options()) {}
    void SetUp() override {
        VideoPlayer::SetFrameExact(true);
        AudioEngine::Install(h.world(), false);
        hud = h.Create("HUD");
        hud->AddComponent<Tovra::Framework::HUD>();
        background = h.Create("Background");
        root = h.Create("Display");
        root->SetActive(false);
        image = h.Create("Picture", root)->AddComponent<RawImage>();
        fitter = image->gameObject()->AddComponent<AspectRatioFitter>();
        auto* panelObj = h.Create("Panel", root);
        panel = panelObj->AddComponent<CanvasGroup>();
        sliderObj = h.Create("Slider", panelObj);
        slider = sliderObj->AddComponent<Slider>();
        now = h.Create("Now", panelObj)->AddComponent<Text>();
        total = h.Create("Total", panelObj)->AddComponent<Text>();
        display = root->AddComponent<VideoDisplay>();
        display->rawImage = image;
        display->fadeDuration = 0.5f;
        display->aspectRatioFitter = fitter;
        display->slider = slider;
        display->currentTime = now;
        display->totalTime = total;
        display->background = background;
        display->videoPanel = panel;
        display->videoToPlay = "counter.mp4";
    }
    void TearDown() override { VideoPlayer::SetFrameExact(false); }
    void Touch() {
        Input::SetTouchCount(1);
        h.StepFrames(1);
        Input::SetTouchCount(0);
    }

    engine::testing::Harness h;
    SceneObject* hud = nullptr;
    SceneObject* background = nullptr;
    SceneObject* root = nullptr;
    SceneObject* sliderObj = nullptr;
    RawImage* image = nullptr;
    AspectRatioFitter* fitter = nullptr;
    CanvasGroup* panel = nullptr;
    Slider* slider = nullptr;
    Text* now = nullptr;
    Text* total = nullptr;
    VideoDisplay* display = nullptr;
};

} // namespace

TEST(VideoDisplayFormat, WholeSecondsAsMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (Case c : {Case{0, "00:00"}, Case{0.99, "00:00"}, Case{61, "01:01"}, Case{95.7, "01:35"},
                   Case{3600, "60:00"}, Case{6001, "100:01"}})
        EXPECT_EQ(VideoDisplay::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST_F(VideoDisplayTest, PlaysAfterItsWaitFadesInFollowsAndEndsHalfASecondEarly) {
    root->SetActive(true);
    h.StepFrames(1); // the first frame: HUD and background go, the play routine starts
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_FALSE(background->activeSelf());
    ASSERT_TRUE(display->current.get());
    EXPECT_FALSE(display->current->isPlaying());
    // Prepared at once, but the routine waits its 1 s first.
    h.StepSeconds(0.9);
    EXPECT_FALSE(display->current->isPlaying());
    ASSERT_TRUE(h.StepUntil([&] { return display->current && display->current->isPlaying(); }, 0.3));
    EXPECT_EQ(total->text, "00:02");
    EXPECT_FLOAT_EQ(fitter->aspectRatio, 64.0f / 48.0f);
    EXPECT_EQ(image->texture, display->current->texture());
    h.StepFrames(15); // a quarter second into a half-second fade
    EXPECT_NEAR(image->color.a, 0.5f, 0.05f);
    h.StepFrames(30);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    EXPECT_NEAR(slider->normalizedValue(), display->current->time() / 2.0, 1.0 / 60);
    EXPECT_EQ(now->text, "00:00");
    h.StepFrames(30); // past 1 s of video
    EXPECT_EQ(now->text, "00:01");

    // The follower ends it once the position is within the last half second.
    ASSERT_TRUE(h.StepUntil([&] { return !display->current; }, 1.0));
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_TRUE(background->activeSelf());
    EXPECT_FALSE(image->gameObject()->activeSelf());
    EXPECT_EQ(image->color, Color(0, 0, 0, 1));
    EXPECT_GT(slider->normalizedValue(), 0.75f);
    EXPECT_LT(slider->normalizedValue(), 0.76f);
}

TEST_F(VideoDisplayTest, TheFirstFadeKeepsItsFiveSecondsATouchWhileFadingIsIgnoredOneAfterShowsThem) {
    display->slider = nullptr; // nothing ends the video: the controls can be watched at length
    root->SetActive(true);
    h.StepSeconds(1.5);
    Touch(); // in the first seconds: the first fade-out, started on the first frame, keeps its time
    EXPECT_TRUE(display->hideControl);
    EXPECT_TRUE(Log::Contains("Toco la pantalla!!!"));
    h.StepSeconds(3.55); // 5.05 s in: the alpha falls ever faster, gone some 11 frames after the wait
    EXPECT_LT(panel->alpha, 1.0f);
    EXPECT_GT(panel->alpha, 0.0f);
    float before = panel->alpha;
    Touch(); // ignored while the fade runs
    EXPECT_LT(panel->alpha, before);
    ASSERT_TRUE(h.StepUntil([&] { return !display->hideControl; }, 2.0));
    EXPECT_LE(panel->alpha, 0.0f);
    Touch(); // after the fade: shown again, for a 5 s wait of their own
    EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
    EXPECT_TRUE(display->hideControl);
    h.StepSeconds(4.9);
    EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
    h.StepSeconds(0.2);
    EXPECT_LT(panel->alpha, 1.0f);
}

TEST_F(VideoDisplayTest, PauseSeekAndANewStartKeepOnePlayerWithItsSound) {
    display->slider = nullptr;
    root->SetActive(true);
    ASSERT_TRUE(h.StepUntil([&] { return display->current && display->current->isPlaying(); }, 1.5));
    display->Pause(true);
    EXPECT_FALSE(display->current->isPlaying());
    display->SetTime(0.5f); // ignored while the slider follows the video
    EXPECT_NEAR(display->current->time(), 0.0, 1e-6);
    display->AutoMoveSlider(false); // false changes nothing
    display->AutoMoveSlider(true);  // the follower stops: the time is the user's
    display->SetTime(0.5f);
    EXPECT_NEAR(display->current->time(), 1.0, 1e-6);
    display->Pause(false);
    EXPECT_TRUE(display->current->isPlaying());

    // A rewind and a second start replace the player instead of stacking them.
    display->Rewind();
    display->PlayVideo();
    h.StepFrames(1);
    EXPECT_EQ(root->GetComponents<VideoPlayer>().size(), 1u);
    EXPECT_EQ(root->GetComponents<AudioSource>().size(), 2u); // the closing clip's and the video's
    ASSERT_TRUE(h.StepUntil([&] { return display->current && display->current->isPlaying(); }, 1.5));
    ASSERT_TRUE(display->audioSource->clip());
    EXPECT_TRUE(display->audioSource->isPlaying());
}
