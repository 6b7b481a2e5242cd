#pragma once

#include "audio/AudioCueSequence.h"
#include "audio/OptimizedGameObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class AudioSource;
class CanvasGroup;
class RawImage;
class Text;
class WebCamTexture;
} // namespace engine

// Takes the user's photo: shows the live camera picture, plays a narration and a countdown with a
// tick per number, flashes white, freezes the frame, scales it to 256 pixels wide and stores it in
// the signed-in user's data under `photoKey`. Without a camera, `noCamera` (a drawn placeholder)
// shows in place of `withCamera` (the button that takes the photo), and a narration on the screen
// has no picture to wait for.
class WebCamPhoto : public OptimizedGameObject {
public:
    enum class AuthorizationStatus : std::int32_t { Off = 0, Requested = 1, Authorized = 2, Denied = 3 };

    static constexpr int kPhotoWidth = 256;
    static constexpr int kRequestedWidth = 640;
    static constexpr int kRequestedHeight = 480;
    static constexpr int kRequestedFPS = 30;
    static constexpr int kReadyWidth = 100;
    static constexpr float kFlashSeconds = 0.125f;

    int counterSeconds = 3;
    engine::Ref<engine::RawImage> rawImage;
    engine::Ref<engine::Text> counterText;
    engine::Ref<engine::CanvasGroup> flashCanvasGroup;
    EnhancedAudioClip cameraSFX;
    EnhancedAudioClip counterSFX;
    EnhancedAudioClip countDownAudio;
    float coundDownSyncPause = 0;
    std::string photoKey;
    bool UseBackCamera = false;
    engine::Ref<engine::SceneObject> noCamera;
    engine::Ref<engine::SceneObject> withCamera;

    WebCamPhoto();
    ~WebCamPhoto() override;

    // The capture runs, and its picture is at least 100 pixels wide.
    bool isWebCamReady() const;
    AuthorizationStatus authorizationStatus() const { return authorizationStatus_; }

    // Restarts the whole sequence: countdown, flash, photo.
    void TakeSnapshot();
    void Play();
    engine::WebCamTexture* GetWebcamTexture() const { return webCamTexture.get(); }

    // What a narration waits for (AudioCueSequence::findWebCamPhoto): the active webcam photo below
    // the sequence's object giving a picture, or having no camera to give one; an empty test when
    // there is no such photo.
    static AudioCueSequence::WebCamReadyTest ReadyTestBelow(engine::SceneObject* object);

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The scale of a countdown number t seconds after it shows: it pops from 0 to full size in half a
    // second (smoothstep) and holds.
    static float CounterScale(float secondsIntoNumber);

    static void Register(engine::TypeBuilder<WebCamPhoto>& t);

private:
    engine::Routine StartCamera();
    engine::Routine Snapshot();
    void PlayIfAuthorized();
    void ShowCamera(bool camera);
    void StopCapture();

    std::unique_ptr<engine::WebCamTexture> webCamTexture;
    AuthorizationStatus authorizationStatus_ = AuthorizationStatus::Off;
    // The start-up got as far as showing the live picture.
    bool startedUp = false;
};
