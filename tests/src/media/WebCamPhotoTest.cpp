/*
 * Runs the photo screen on a synthetic camera and follows it from start-up through countdown,
 * shutter and flash to the stored picture. Sounds are observed through messages: each test clip
 * sends its name to a probe when playback starts, and the probe notes the app time, which the
 * tests compare with the expected schedule. Other tests cover a missing camera, narration that
 * waits for the first picture, and the name and date on the diploma. The harness steps the frames,
 * so the tolerances are counted in frames.
 */
#include "media/WebCamPhoto.h"
#include "audio/AudioClipSource.h"
#include "audio/AudioCueSequence.h"
#include "media/Diploma.h"
#include "media/TextureScale.h"
#include "messages/MessageManager.h"
#include "userdata/DateTimeUtils.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Config.h"
#include "engine/device/WebCamTexture.h"
#include "engine/testing/Harness.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>

namespace {

// Notes the app time of the named messages it receives.
struct PhotoProbe : engine::Component {
    // Message name and app time, in order of arrival. Tests clear it to start a new observation.
    std::vector<std::pair<std::string, double>> got;
    void Tick() { got.emplace_back("Tick", engine::Time::time()); }
    void Shutter() { got.emplace_back("Shutter", engine::Time::time()); }
    void Narration() { got.emplace_back("Narration", engine::Time::time()); }
    std::vector<double> TimesOf(const std::string& what) const {
        std::vector<double> times;
        for (auto& [name, t] : got)
            if (name == what) times.push_back(t);
        return times;
    }
    // Messages are addressed by name, so each handler is registered under the same text that
    // Sound() puts into its message.
    static void Register(engine::TypeBuilder<PhotoProbe>& t) {
        t.Base<engine::Component>();
        t.Message("Tick", &PhotoProbe::Tick);
        t.Message("Shutter", &PhotoProbe::Shutter);
        t.Message("Narration", &PhotoProbe::Narration);
    }
};
TOVRA_REGISTER_TYPE(PhotoProbe, "Test.Media.PhotoProbe");

constexpr double kFrame = 1.0 / 60.0;

class PhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before a photo is made, since the camera is looked up when the component wakes.
        // Tests that need no camera override it again before calling MakePhoto().
        engine::Config::Override("webcam", "synthetic");
        engine::AudioEngine::Install(h.world(), false);
        h.StepFrames(1);
        probeObject = h.Create("Probe");
        probe = probeObject->AddComponent<PhotoProbe>();
    }

    // Builds a clip of the given length that reports its own start to the probe. The samples are
    // mono at 1000 a second, so 0.2 s becomes 200 samples.
    EnhancedAudioClip Sound(double seconds, const char* message) {
        auto source = std::make_shared<AudioClipSource>();
        source->name = message;
        source->audioClips.push_back(engine::AudioClip::FromSamples(
            message, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.2f), 1, 1000));
        EnhancedAudioClip clip;
        clip.audioClipSource = source;
        Message m;
        m.target = engine::Ref<engine::SceneObject>(probeObject);
        // The target is only sent the message; its active state is not to be changed.
        m.activation = EActivation::None;
        m.message = message;
        clip.playbackStartMessages = {m};
        return clip;
    }

    // The photo screen as a scene has it: the picture, the counter and the flash below the photo.
    // `more` sets what else the photo needs before it wakes.
    WebCamPhoto* MakePhoto(engine::SceneObject* parent = nullptr, bool active = true,
                           const std::function<void(WebCamPhoto*)>& more = {}) {
        auto* root = h.Create("Photo", parent);
        // Kept inactive while it is put together, so the component does not wake before its
        // references and sounds are set.
        root->SetActive(false);
        auto* photo = root->AddComponent<WebCamPhoto>();
        // These three members are overwritten by each call, so with two photos in a test they
        // belong to the later one.
        picture = h.Create("Picture", root)->AddComponent<engine::RawImage>();
        counter = h.Create("Counter", root)->AddComponent<engine::Text>();
        flash = h.Create("Flash", root)->AddComponent<engine::CanvasGroup>();
        photo->rawImage = engine::Ref<engine::RawImage>(picture);
        photo->counterText = engine::Ref<engine::Text>(counter);
        photo->flashCanvasGroup = engine::Ref<engine::CanvasGroup>(flash);
        photo->counterSFX = Sound(0.2, "Tick");
        photo->cameraSFX = Sound(0.3, "Shutter");
        photo->countDownAudio = Sound(1.0, "Narration");
        photo->coundDownSyncPause = 0.5f;
        photo->photoKey = "Usuario.Foto";
        // Runs last before activation, so it can also replace the defaults set above.
        if (more) more(photo);
        // With an inactive parent the photo still does not wake here, but when the parent is
        // activated.
        root->SetActive(active);
        return photo;
    }

    engine::testing::Harness h;
    engine::SceneObject* probeObject = nullptr;
    PhotoProbe* probe = nullptr;
    engine::RawImage* picture = nullptr;
    engine::Text* counter = nullptr;
    engine::CanvasGroup* flash = nullptr;
};

} // namespace

TEST_F(PhotoTest, CameraStartsBlackThenShowsTheLivePicture) {
    auto* photo = MakePhoto();
    EXPECT_EQ(photo->authorizationStatus(), WebCamPhoto::AuthorizationStatus::Authorized);
    EXPECT_EQ(picture->color, engine::Color::Black());
    EXPECT_FALSE(photo->isWebCamReady()) << "no picture has come yet";
    ASSERT_TRUE(h.StepUntil([&] { return photo->isWebCamReady(); }, 1));
    // The picture turns from black to white on a frame after the camera becomes ready, not at the
    // same moment.
    h.StepFrames(1);
    EXPECT_EQ(picture->color, engine::Color::White());
    ASSERT_NE(photo->GetWebcamTexture(), nullptr);
    EXPECT_EQ(picture->texture, photo->GetWebcamTexture()->texture());
    EXPECT_EQ(picture->texture->Width(), 640);
    EXPECT_EQ(picture->texture->Height(), 480);

    // A start-up cut short by a disable runs again on the next enable.
    auto* again = MakePhoto();
    // No frame has been stepped since the photo was made, so its start-up is still under way when
    // it is disabled.
    again->gameObject()->SetActive(false);
    again->gameObject()->SetActive(true);
    ASSERT_TRUE(h.StepUntil([&] { return again->isWebCamReady(); }, 1));
    h.StepFrames(1);
    EXPECT_EQ(picture->color, engine::Color::White());
    // Here picture is the one of the second photo; the first photo's image is no longer reachable
    // through the fixture.
    EXPECT_EQ(picture->texture, again->GetWebcamTexture()->texture());

    // The capture stops with the component and starts again when it is enabled.
    photo->gameObject()->SetActive(false);
    // The capture object outlives the disable and is only stopped, so it can still be asked for
    // its state.
    EXPECT_FALSE(photo->GetWebcamTexture()->isPlaying());
    EXPECT_FALSE(photo->isWebCamReady());
    photo->gameObject()->SetActive(true);
    EXPECT_TRUE(photo->GetWebcamTexture()->isPlaying());
}

TEST_F(PhotoTest, CountdownTicksEachSecondThenFlashesAndStoresTheFrozenFrame) {
    auto* photo = MakePhoto();
    ASSERT_TRUE(h.StepUntil([&] { return photo->isWebCamReady(); }, 1));
    const double t0 = engine::Time::time();
    photo->TakeSnapshot();

    // What the counter shows, its scale and the flash, frame by frame.
    struct Shown {
        double t;
        std::string text;
        float scale, flash;
    };
    std::vector<Shown> frames;
    std::vector<engine::Color32> frozen;
    // Five seconds cover the whole run: 0.5 s pause, three numbers of 1 s each, then the flash.
    for (int i = 0; i < 5 * 60; ++i) {
        h.StepFrames(1);
        frames.push_back(
            {engine::Time::time() - t0, counter->text, counter->transform().localScale.x, flash->alpha});
    }
    auto firstShowing = [&](const std::string& text) {
        for (auto& f : frames)
            if (f.text == text) return f.t;
        // A text that was never shown gives -1, which fails the time checks below instead of
        // passing unnoticed.
        return -1.0;
    };
    // Narration at once; numbers after the 0.5 s pause, one a second; the shutter after the last.
    ASSERT_EQ(probe->TimesOf("Narration").size(), 1u);
    EXPECT_NEAR(probe->TimesOf("Narration")[0] - t0, 0, 1.5 * kFrame);
    EXPECT_NEAR(firstShowing("3"), 0.5, 1.5 * kFrame);
    // A wait can end only on a frame, so each one may add up to a frame of delay. The tolerance
    // therefore grows by one frame with each number.
    EXPECT_NEAR(firstShowing("2"), 1.5, 2.5 * kFrame);
    EXPECT_NEAR(firstShowing("1"), 2.5, 3.5 * kFrame);
    auto ticks = probe->TimesOf("Tick");
    ASSERT_EQ(ticks.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ticks[i] - t0, 0.5 + i, (1.5 + i) * kFrame);
    auto shutter = probe->TimesOf("Shutter");
    ASSERT_EQ(shutter.size(), 1u);
    // The shutter follows the pause and three full seconds: 0.5 + 3 = 3.5.
    EXPECT_NEAR(shutter[0] - t0, 3.5, 4.5 * kFrame);

    // Each number pops from nothing to full size in half a second.
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i].text == "3" && frames[i - 1].text != "3") {
            EXPECT_FLOAT_EQ(frames[i].scale, 0);
            // Fifteen frames at 60 a second are 0.25 s, half of the half-second growth, hence a
            // scale of 0.5.
            EXPECT_NEAR(frames[i + 15].scale, 0.5f, 0.01f); // a quarter second in
            // One frame more than the 30 of the half second, so that the growth has surely ended.
            EXPECT_FLOAT_EQ(frames[i + 31].scale, 1);
        }
    // The flash rises to white over an eighth of a second, then fades out again; the counter empties.
    float peak = 0;
    double peakAt = 0;
    for (auto& f : frames)
        if (f.flash > peak) peak = f.flash, peakAt = f.t;
    EXPECT_FLOAT_EQ(peak, 1);
    EXPECT_NEAR(peakAt, shutter[0] - t0 + 0.125, 2 * kFrame);
    EXPECT_FLOAT_EQ(frames.back().flash, 0);
    EXPECT_EQ(frames.back().text, "");

    // The picture is the last camera frame, scaled to 256 wide, and it stays still.
    auto* capture = photo->GetWebcamTexture();
    EXPECT_FALSE(capture->isPlaying());
    // A copy, because the scaler works in place and the capture's own texture must stay as it is.
    engine::Texture expected = *capture->texture();
    // The height keeps the camera's proportions: 256 * 480 / 640 = 192.
    TextureScale::Bilinear(expected, 256, 192);
    // The shown picture must be a texture of its own, not the live one that a restarted camera
    // would write to.
    ASSERT_NE(picture->texture, capture->texture());
    EXPECT_EQ(picture->texture->Width(), 256);
    EXPECT_EQ(picture->texture->Height(), 192);
    EXPECT_EQ(picture->texture->GetPixels(), expected.GetPixels());
    auto still = picture->texture->GetPixels();
    // Another second of frames shows that nothing goes on updating the picture.
    h.StepSeconds(1);
    EXPECT_EQ(picture->texture->GetPixels(), still);

    // Stored as a picture in the user's data: JPEG, so close to it rather than equal.
    auto stored = UserDataManager::GetTexture2DForKey("Usuario.Foto");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Width(), 256);
    ASSERT_EQ(stored->Height(), 192);
    double error = 0;
    for (std::size_t i = 0; i < still.size(); ++i)
        error +=
            std::abs(stored->GetPixels()[i].r - still[i].r) + std::abs(stored->GetPixels()[i].g - still[i].g);
    // The sum holds red and green differences for each pixel, so 12 allows about 6 levels per
    // channel on average.
    EXPECT_LT(error / still.size(), 12);
}

TEST_F(PhotoTest, ANewSnapshotDuringTheCountdownStartsOver) {
    auto* photo = MakePhoto();
    // With two numbers the schedule is "2" at 0.5 s, "1" at 1.5 s and the shutter at 2.5 s.
    photo->counterSeconds = 2;
    ASSERT_TRUE(h.StepUntil([&] { return photo->isWebCamReady(); }, 1));
    photo->TakeSnapshot();
    // After 1.2 s the first number is still showing and the countdown is well under way.
    h.StepSeconds(1.2);
    EXPECT_EQ(counter->text, "2");
    const double again = engine::Time::time();
    photo->TakeSnapshot();
    h.StepSeconds(0.6);
    // Without a restart 1.8 s would have passed and the counter would show "1".
    EXPECT_EQ(counter->text, "2") << "back at the first number";
    ASSERT_TRUE(h.StepUntil([&] { return !probe->TimesOf("Shutter").empty(); }, 5));
    // Measured from the second call. Had the first countdown gone on, its shutter would have come
    // after about 1.3 s and been the first entry here.
    EXPECT_NEAR(probe->TimesOf("Shutter")[0] - again, 2.5, 4 * kFrame);
    EXPECT_EQ(probe->TimesOf("Narration").size(), 2u);
}

// Without a camera the placeholder shows instead of the button that takes the photo; once there is
// one, the other way round.
TEST_F(PhotoTest, NoCameraMeansDeniedAndABlackPictureUntilEnabledAgain) {
    engine::Config::Override("webcam", "none");
    // Compared with its earlier value rather than with empty, since a picture may already be
    // stored under this key.
    const std::string before = UserDataManager::GetStringForkey("Usuario.Foto", "");
    auto* placeholder = h.Create("Placeholder");
    auto* takeButton = h.Create("Take");
    // The placeholder starts hidden and the button shown, the reverse of what is expected, so the
    // photo itself has to switch both.
    placeholder->SetActive(false);
    auto* photo = MakePhoto(nullptr, true, [&](WebCamPhoto* p) {
        p->noCamera = engine::Ref<engine::SceneObject>(placeholder);
        p->withCamera = engine::Ref<engine::SceneObject>(takeButton);
    });
    EXPECT_TRUE(placeholder->activeSelf());
    EXPECT_FALSE(takeButton->activeSelf());
    EXPECT_EQ(photo->authorizationStatus(), WebCamPhoto::AuthorizationStatus::Denied);
    EXPECT_EQ(photo->GetWebcamTexture(), nullptr);
    photo->TakeSnapshot();
    // Longer than a full countdown with its flash, so a snapshot that was merely late would be
    // noticed too.
    h.StepSeconds(6);
    EXPECT_FALSE(photo->isWebCamReady());
    EXPECT_EQ(picture->color, engine::Color::Black());
    EXPECT_EQ(counter->text, "");
    EXPECT_TRUE(probe->got.empty()) << "no narration, tick or shutter";
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Foto", ""), before);

    // A denied photo asks again each time it is enabled.
    engine::Config::Override("webcam", "synthetic");
    photo->gameObject()->SetActive(false);
    photo->gameObject()->SetActive(true);
    EXPECT_EQ(photo->authorizationStatus(), WebCamPhoto::AuthorizationStatus::Authorized);
    EXPECT_FALSE(placeholder->activeSelf());
    EXPECT_TRUE(takeButton->activeSelf());
    EXPECT_TRUE(h.StepUntil([&] { return photo->isWebCamReady(); }, 1));
}

TEST_F(PhotoTest, NarrationOnTheScreenWaitsForTheCameraPicture) {
    // The audio side finds the photo through this hook. Unbound, it would have nothing to wait
    // for, and the rest of the test would prove little.
    ASSERT_TRUE(AudioCueSequence::findWebCamPhoto) << "the media subsystem binds the wait";
    auto screenWith = [&](bool photoActive) {
        auto* screen = h.Create("Screen");
        // The screen stays inactive until the photo is below it, so narration and photo wake
        // together and the sequence can find the photo from the start.
        screen->SetActive(false);
        auto* sequence = screen->AddComponent<AudioCueSequence>();
        sequence->audioClips = {Sound(0.5, "Narration")};
        auto* photo = MakePhoto(screen, photoActive);
        screen->SetActive(true);
        return photo;
    };
    auto narrated = [&] { return !probe->TimesOf("Narration").empty(); };

    // A camera that holds back its picture holds the narration, however long.
    auto* photo = screenWith(true);
    ASSERT_NE(photo->GetWebcamTexture(), nullptr);
    // Stopped before any frame is stepped, so no picture has arrived and the photo cannot have
    // become ready.
    photo->GetWebcamTexture()->Stop();
    h.StepSeconds(3);
    EXPECT_FALSE(narrated());
    photo->Play();
    std::uint64_t readyFrame = 0;
    ASSERT_TRUE(h.StepUntil(
        [&] {
            // Keeps only the first frame on which the photo was ready. It is checked before the
            // narration, so both may fall on the same frame.
            if (!readyFrame && photo->isWebCamReady()) readyFrame = engine::Time::frameCount();
            return narrated();
        },
        0.1));
    EXPECT_GT(readyFrame, 0u);
    // Narration may follow the picture by two frames at most.
    EXPECT_LE(engine::Time::frameCount() - readyFrame, 2u);
    // Removes the whole screen, so its photo and narration cannot take part in the next case.
    h.world().DestroyImmediate(photo->gameObject()->parent());

    // No camera: there is no picture to wait for, shown photo or hidden one.
    engine::Config::Override("webcam", "none");
    // Drops the earlier narration, which would otherwise satisfy narrated() at once.
    probe->got.clear();
    auto* denied = screenWith(true);
    h.StepFrames(2);
    EXPECT_TRUE(narrated());
    h.world().DestroyImmediate(denied->gameObject()->parent());

    probe->got.clear();
    // Here the photo object itself is inactive, so it never wakes; the narration must not wait for
    // it either.
    screenWith(false);
    h.StepFrames(2);
    EXPECT_TRUE(narrated());
}

// The two names are joined by one space, and an empty one leaves no stray space before or after
// the other. The label is filled on the diploma's first frame, so the user data has to be set
// before that.
TEST_F(PhotoTest, DiplomaShowsTheUsersFullName) {
    struct Case {
        const char* first;
        const char* last;
        const char* shown;
    };
    for (Case c : {Case{"María José", "Núñez", "María José Núñez"}, Case{"Ana", "", "Ana"},
                   Case{"", "Pérez", "Pérez"}}) {
        UserDataManager::SetValueForKey("Usuario.Nombre", c.first);
        UserDataManager::SetValueForKey("Usuario.Apellido", c.last);
        auto* label = h.Create("Name")->AddComponent<engine::Text>();
        auto* diploma = h.Create("Diploma")->AddComponent<Diploma>();
        diploma->nameLabel = engine::Ref<engine::Text>(label);
        EXPECT_EQ(label->text, "") << "filled on the first frame";
        h.StepFrames(1);
        EXPECT_EQ(label->text, c.shown);
    }
}

// The date is given as year, month and day, with months counted from 1, so 3 is "marzo". The day
// is written without a leading zero.
TEST(DiplomaDate, IsTheDayInWords) {
    EXPECT_EQ(Diploma::DateText({2026, 3, 2}), "2 de marzo de 2026");
    EXPECT_EQ(Diploma::DateText({2025, 12, 31}), "31 de diciembre de 2025");
    EXPECT_EQ(Diploma::DateText({2026, 1, 9}), "9 de enero de 2026");
}
