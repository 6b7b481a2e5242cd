/*
 * Runs a photo session on a scene object: enabling it asks for camera permission, opens a capture
 * and shows the live picture, and a snapshot request then counts down, flashes, copies one frame
 * and stores it scaled down. The start-up and the snapshot are routines that share webCamTexture,
 * and both wait on isWebCamReady() before they rely on the picture. A snapshot stops the
 * component's other routines, an unfinished start-up included, so it prepares the image itself.
 * Disabling stops the capture but keeps its object, so a later enable can resume it.
 */
#include "media/WebCamPhoto.h"

#include "audio/AudioCueSequence.h"
#include "cues/AnimManager.h"
#include "media/TextureScale.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/device/WebCamDevice.h"
#include "engine/device/WebCamTexture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <algorithm>

TOVRA_REGISTER_TYPE(WebCamPhoto, "WebCamPhoto");

namespace {

void SetFlashAlpha(const engine::Ref<engine::CanvasGroup>& flash, float alpha) {
    if (flash) flash->alpha = alpha;
}

} // namespace

void WebCamPhoto::Register(engine::TypeBuilder<WebCamPhoto>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("counterSeconds", &WebCamPhoto::counterSeconds);
    t.Setting("rawImage", &WebCamPhoto::rawImage);
    t.Setting("counterText", &WebCamPhoto::counterText);
    t.Setting("flashCanvasGroup", &WebCamPhoto::flashCanvasGroup);
    t.Setting("cameraSFX", &WebCamPhoto::cameraSFX);
    t.Setting("counterSFX", &WebCamPhoto::counterSFX);
    t.Setting("countDownAudio", &WebCamPhoto::countDownAudio);
    t.Setting("coundDownSyncPause", &WebCamPhoto::coundDownSyncPause);
    t.Setting("photoKey", &WebCamPhoto::photoKey);
    t.Setting("UseBackCamera", &WebCamPhoto::UseBackCamera);
    t.Setting("noCamera", &WebCamPhoto::noCamera);
    t.Setting("withCamera", &WebCamPhoto::withCamera);
    t.Message("TakeSnapshot", &WebCamPhoto::TakeSnapshot);
    t.Message("Play", &WebCamPhoto::Play);
}

WebCamPhoto::WebCamPhoto() = default;

WebCamPhoto::~WebCamPhoto() = default;

bool WebCamPhoto::isWebCamReady() const {
    return webCamTexture && webCamTexture->isPlaying() && webCamTexture->width() >= kReadyWidth;
}

// Clamping 2t makes the curve end at 0.5 s: t = 0.25 gives x = 0.5 and scale 0.5, while t = 0.5 or
// more gives 1.
float WebCamPhoto::CounterScale(float secondsIntoNumber) {
    float x = std::clamp(2 * secondsIntoNumber, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

AudioCueSequence::WebCamReadyTest WebCamPhoto::ReadyTestBelow(engine::SceneObject* object) {
    if (!object) return {};
    auto* photo = object->GetComponentInChildren<WebCamPhoto>(true);
    if (!photo || !photo->gameObject()->activeInHierarchy()) return {};
    engine::Ref<WebCamPhoto> ref(photo);
    // Denied counts as an answer, so a narration does not wait for a picture that cannot come. The
    // reference is tested on each call because the photo may be gone by then.
    return [ref] {
        return ref && (ref->isWebCamReady() || ref->authorizationStatus() == AuthorizationStatus::Denied);
    };
}

void WebCamPhoto::OnEnable() {
    // A start-up cut short by a disable (its routine stops with the object) runs again, or the
    // picture would stay black over a running camera.
    if (authorizationStatus_ == AuthorizationStatus::Off ||
        authorizationStatus_ == AuthorizationStatus::Denied || !startedUp)
        StartRoutine(StartCamera(), "StartCamera");
    // Covers an enable after a completed start-up: no routine runs then, and OnDisable has stopped
    // the capture.
    PlayIfAuthorized();
}

void WebCamPhoto::Update() {
    if (webCamTexture) webCamTexture->Update();
}

void WebCamPhoto::OnDisable() {
    StopCapture();
}

void WebCamPhoto::OnDestroy() {
    StopCapture();
}

void WebCamPhoto::StopCapture() {
    if (webCamTexture) webCamTexture->Stop();
}

void WebCamPhoto::PlayIfAuthorized() {
    if (webCamTexture && authorizationStatus_ == AuthorizationStatus::Authorized &&
        !webCamTexture->isPlaying())
        webCamTexture->Play();
}

void WebCamPhoto::ShowCamera(bool camera) {
    if (auto* o = noCamera.get()) o->SetActive(!camera);
    if (auto* o = withCamera.get()) o->SetActive(camera);
}

// Needs no permission check of its own, since webCamTexture is created only after StartCamera has
// been granted permission.
void WebCamPhoto::Play() {
    if (webCamTexture && !webCamTexture->isPlaying()) webCamTexture->Play();
}

void WebCamPhoto::TakeSnapshot() {
    // Ends a countdown already under way, so two sequences never change the counter and the flash
    // at once.
    StopAllRoutines();
    Play();
    StartRoutine(Snapshot(), "Snapshot");
}

engine::Routine WebCamPhoto::StartCamera() {
    // The image stays black until the wait below has ended and a live texture is in place.
    if (rawImage) rawImage->color = engine::Color::Black();
    SetFlashAlpha(flashCanvasGroup, 0);

    if (!engine::WebCam::RequestPermission()) {
        authorizationStatus_ = AuthorizationStatus::Denied;
        ShowCamera(false);
        co_return;
    }
    authorizationStatus_ = AuthorizationStatus::Authorized;
    ShowCamera(true);
    std::string deviceName;
    if (UseBackCamera) {
        auto devices = engine::WebCam::Devices();
        if (engine::WebCam::RequestPermission() && !devices.empty()) deviceName = devices.front().name;
    } else {
        // The loop does not stop at the first match: with several front-facing devices the last
        // one wins, and with none the name stays empty.
        for (auto& device : engine::WebCam::Devices())
            if (device.isFrontFacing) deviceName = device.name;
    }
    if (webCamTexture) webCamTexture->Stop();
    webCamTexture =
        std::make_unique<engine::WebCamTexture>(deviceName, kRequestedWidth, kRequestedHeight, kRequestedFPS);
    webCamTexture->Play();

    while (!isWebCamReady())
        co_await engine::NextFrame();

    if (rawImage) {
        rawImage->texture = webCamTexture->texture();
        rawImage->color = engine::Color::White();
    }
    startedUp = true;
    PlayIfAuthorized();
}

engine::Routine WebCamPhoto::Snapshot() {
    // An earlier snapshot left its frozen photo in the image, so the live texture has to be put
    // back.
    if (rawImage && webCamTexture) rawImage->texture = webCamTexture->texture();
    engine::Ref<engine::AudioSource> tick;
    // The ticks play through a source obtained for the counter's object, while the narration and
    // cameraSFX use cachedAudio().
    if (counterText)
        tick = engine::Ref<engine::AudioSource>(engine::SilentAudioSource(*counterText->gameObject()));
    // Without a camera (permission refused) the picture stays black.
    if (rawImage && webCamTexture) rawImage->color = engine::Color::White();
    SetFlashAlpha(flashCanvasGroup, 0);

    while (!isWebCamReady())
        co_await engine::NextFrame();

    // Started as a separate routine so the countdown runs alongside the narration;
    // coundDownSyncPause sets how long after its start the first number appears.
    StartRoutine(countDownAudio.CueIn(cachedAudio()), "countDownAudio");
    co_await engine::Seconds(coundDownSyncPause);

    // With counterSeconds at 3 this shows 3, 2 and 1; at zero or below it goes straight to the
    // flash.
    for (int i = counterSeconds; i >= 1; --i) {
        if (counterText) counterText->text = std::to_string(i);
        StartRoutine(counterSFX.CueIn(tick.get()), "counterSFX");
        float t = 0;
        // A number lasts until the summed frame times reach one second, and the excess is not
        // carried over: frames of 0.3 s give 1.2 s. The scale is set before the wait, so a new
        // number starts at size 0.
        while (t < 1) {
            if (counterText) {
                float s = CounterScale(t);
                counterText->transform().localScale = {s, s, s};
            }
            co_await engine::NextFrame();
            t += engine::Time::deltaTime();
        }
    }

    StartRoutine(cameraSFX.CueIn(cachedAudio()), "cameraSFX");
    if (flashCanvasGroup) AnimManager::FadeAlphaTo(flashCanvasGroup.get(), 1, kFlashSeconds, 0);
    // Waits as long as the fade to white, so the counter is cleared and the picture swapped behind
    // the flash.
    co_await engine::Seconds(kFlashSeconds);

    if (counterText) counterText->text.clear();
    if (!webCamTexture) co_return;
    // Pausing comes before the size and the pixels are read, so both belong to the held frame. The
    // copy is made before the capture stops and replaces the live texture on screen.
    webCamTexture->Pause();
    if (flashCanvasGroup) AnimManager::FadeAlphaTo(flashCanvasGroup.get(), 0, kFlashSeconds, 0);
    const int width = webCamTexture->width();
    const int height = webCamTexture->height();
    auto photo = std::make_shared<engine::Texture>(width, height);
    photo->SetPixels(webCamTexture->GetPixels());
    if (rawImage) rawImage->texture = photo;
    webCamTexture->Stop();

    // Guards the division by width below.
    if (width <= 0 || height <= 0) co_return;
    // Keeps the aspect ratio, multiplying before the integer division: 640 x 480 becomes 256 x
    // 192, whereas 480 / 640 taken first would give 0.
    TextureScale::Bilinear(*photo, kPhotoWidth, kPhotoWidth * height / width);
    if (photoKey.empty()) {
        engine::Log::Warning("WebCamPhoto on '" + gameObject()->Path() +
                             "' has no photoKey: the photo is not stored.");
        co_return;
    }
    UserDataManager::SetTexture2DForKey(photoKey, *photo);
}
