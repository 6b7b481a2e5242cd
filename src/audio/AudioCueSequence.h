#pragma once

#include "audio/OptimizedGameObject.h"

#include <functional>
#include <optional>
#include <vector>

// Plays its enhanced clips one after another through its own audio source: each clip's cue-in is
// awaited (after its end messages, and after Advance when it does not advance by itself), and the
// next begins in the frame the last one ended. Lesson screens carry one; subclasses start it on
// their own trigger. It sends nothing of its own at its end: what follows a narration is authored
// as end messages of its clips.
class AudioCueSequence : public OptimizedGameObject {
public:
    std::vector<EnhancedAudioClip> audioClips;

    // Readies the clips and starts from the first; a sequence already running goes on beside it.
    void Play();
    // Stops the audio source and every routine of this component: no end messages follow.
    void Stop();
    // Releases a clip that waits for it; nothing before the first clip has started.
    void Advance();

    // The camera picture the narration waits for (WebCamPhoto, as the app's wiring connects it): given the
    // sequence's object, a test of whether its webcam photo is running, or an empty function when the
    // object has no active webcam photo below it. The test is called once a frame and must check its
    // photo through a Ref. Unbound, every sequence starts at once.
    using WebCamReadyTest = std::function<bool()>;
    static std::function<WebCamReadyTest(engine::SceneObject*)> findWebCamPhoto;

    void Start() override;

    static void Register(engine::TypeBuilder<AudioCueSequence>& t);

protected:
    // What the component does on its first frame: play (subclasses replace it).
    virtual void FirstFrame();
    // Resets the messages of every enabled clip from startIndex on, which puts their targets in the
    // state opposite to the one the narration will set.
    void InitializeSequence(int startIndex);
    engine::Routine PlaySequence(int startIndex);
    engine::Routine WaitForWebCam();

    const std::optional<EnhancedAudioClip>& currentClip() const { return current; }

private:
    std::optional<EnhancedAudioClip> current;
};
