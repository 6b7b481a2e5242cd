/*
 * Plays a scene object's sound by driving a voice that is made with the component and handed to
 * the world's audio system on Awake, or at the first permitted play if no world was current then.
 * Settings read from a scene land in plain fields and are pushed to the voice once loading ends.
 * After that the setters write both sides and the getters read the voice. Calls that can start
 * sound first check that the source is enabled, while pausing and stopping go straight to the
 * voice. Loaders for wav and ogg files are registered here too.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

TOVRA_REGISTER_TYPE(AudioSource, "engine.audio.AudioSource");

namespace {

// Sounds named by content path ({"asset": "audio/x.ogg"}) decode once, through the shared cache.
std::shared_ptr<Asset> LoadClip(const std::string& fullPath, std::type_index) {
    return AudioClipCache::Shared().Get(fullPath);
}

// The variable exists only so that its initialiser runs during static initialisation, which
// registers the loaders without any call from elsewhere.
[[maybe_unused]] const bool clipLoaders = [] {
    Resources::RegisterLoader("wav", LoadClip);
    Resources::RegisterLoader("ogg", LoadClip);
    return true;
}();

} // namespace

// Made here and not in Awake, so that setters and loaded settings have a voice to write to before
// the object wakes.
AudioSource::AudioSource() : voice_(std::make_shared<AudioVoice>()) {}

AudioSource::~AudioSource() = default;

void AudioSource::Register(TypeBuilder<AudioSource>& t) {
    t.Base<Component>();
    t.Setting("clip", &AudioSource::clip_);
    t.Setting("volume", &AudioSource::volume_);
    t.Setting("pitch", &AudioSource::pitch_);
    t.Setting("loop", &AudioSource::loop_);
    t.Setting("mute", &AudioSource::mute_);
    t.Setting("outputAudioMixerGroup", &AudioSource::group_);
    t.Setting("playOnAwake", &AudioSource::playOnAwake);
    t.Setting("ignoreListenerPause", &AudioSource::ignoreListenerPause_);
    t.AfterDeserialize(&AudioSource::ApplySettings);
    // No named messages: scene content sends "Play" and "Stop" to the components beside a source
    // (sequences, stoppers), which drive it; answering too would replay its last clip.
}

// Volume and pitch go through their setters because those write the clamped value back: with a
// range of 0 to 1, a scene volume of 1.5 ends as 1 in both the voice and the field.
void AudioSource::ApplySettings() {
    voice_->SetClip(clip_);
    SetVolume(volume_);
    SetPitch(pitch_);
    voice_->SetLoop(loop_);
    voice_->SetMute(mute_);
    voice_->SetGroup(group_);
    voice_->SetIgnoreListenerPause(ignoreListenerPause_);
}

const std::shared_ptr<AudioClip>& AudioSource::clip() const {
    return voice_->clip();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // The copy must come before the move, or the field would be left empty.
    clip_ = clip;
    voice_->SetClip(std::move(clip));
}

double AudioSource::time() const {
    return voice_->time();
}

void AudioSource::SetTime(double seconds) {
    voice_->SetTime(seconds);
}

float AudioSource::volume() const {
    return voice_->volume();
}

void AudioSource::SetVolume(float volume) {
    voice_->SetVolume(volume);
    volume_ = voice_->volume();
}

float AudioSource::pitch() const {
    return voice_->pitch();
}

void AudioSource::SetPitch(float pitch) {
    voice_->SetPitch(pitch);
    pitch_ = voice_->pitch();
}

bool AudioSource::loop() const {
    return voice_->loop();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    voice_->SetLoop(loop);
}

bool AudioSource::mute() const {
    return voice_->mute();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    voice_->SetMute(mute);
}

const std::shared_ptr<AudioMixerGroup>& AudioSource::outputAudioMixerGroup() const {
    return voice_->group();
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    group_ = group;
    voice_->SetGroup(std::move(group));
}

bool AudioSource::ignoreListenerPause() const {
    return voice_->ignoreListenerPause();
}

void AudioSource::SetIgnoreListenerPause(bool ignore) {
    ignoreListenerPause_ = ignore;
    voice_->SetIgnoreListenerPause(ignore);
}

// With no current world the flag stays false, so the next call tries again. The system keeps only
// a weak reference: this component owns the voice, which drops out of the mix once the component
// is gone. The flag stays valid when the world's system is replaced, because the new one adopts
// the voices.
void AudioSource::Attach() {
    if (attached_) return;
    if (World* world = World::Current()) {
        AudioEngine::Get(*world).Add(voice_);
        attached_ = true;
    }
}

// The argument completes the warning, as in "Can not play a disabled audio source (path)".
bool AudioSource::CanPlay(const char* what) {
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string("Can not ") + what + " a disabled audio source (" +
                     (gameObject() ? gameObject()->Path() : std::string("no object")) + ")");
        return false;
    }
    Attach();
    return true;
}

void AudioSource::Play() {
    if (CanPlay("play")) voice_->Play();
}

void AudioSource::Play(double delaySeconds) {
    if (CanPlay("play")) voice_->Play(delaySeconds);
}

void AudioSource::Pause() {
    // No enabled check: pausing or stopping makes no sound, so it is allowed on a disabled source
    // without a warning.
    voice_->Pause();
}

void AudioSource::UnPause() {
    if (CanPlay("un-pause")) voice_->UnPause();
}

void AudioSource::Stop() {
    voice_->Stop();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (CanPlay("play a one-shot on")) voice_->PlayOneShot(std::move(clip), volumeScale);
}

bool AudioSource::isPlaying() const {
    return voice_->isPlaying();
}

void AudioSource::Awake() {
    Attach();
}

void AudioSource::OnEnable() {
    // Without the clip test, an empty source would go through Play each time it is enabled.
    if (playOnAwake && voice_->clip()) Play();
}

void AudioSource::OnDisable() {
    // Stop and not Pause, so a source enabled again starts from the beginning.
    voice_->Stop();
}

void AudioSource::OnDestroy() {
    voice_->Stop();
}

AudioSource* SilentAudioSource(SceneObject& object) {
    // The default is true, so a new source left as it is would play its clip whenever the object
    // is enabled again.
    return object.GetOrAddComponent<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
}

} // namespace engine
