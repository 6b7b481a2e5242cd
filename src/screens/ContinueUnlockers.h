#pragma once

#include "messages/Message.h"

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace Tovra::Framework {

// Ways for a screen's content to unlock the HUD's continue button, as "Done" would.

// Unlocks continue `delay` seconds (scaled time) after it is told to.
class EnableHUDContinue : public engine::Component {
public:
    float delay = 0;

    void SetEnabled();

    static void Register(engine::TypeBuilder<EnableHUDContinue>& t);
};

// Unlocks continue half a second after a check finds exactly `doppedObjectCount` of its drop targets
// holding something (a target holds what was dropped as its child).
class DroppedObjectsSenseor : public engine::Component {
public:
    static constexpr float kUnlockDelay = 0.5f;

    int doppedObjectCount = 0;
    std::vector<engine::Ref<engine::SceneObject>> dropTargets;

    void SenseDropTargets();

    static void Register(engine::TypeBuilder<DroppedObjectsSenseor>& t);
};

// Unlocks continue once it has been told to and every one of `keys` holds a value in the user
// dictionary, so a form step cannot be left before its answer was accepted.
class EnableHUDContinueOnUserData : public engine::Component {
public:
    std::vector<std::string> keys;

    void SetEnabled();
    bool unlocked() const { return unlocked_; }

    static void Register(engine::TypeBuilder<EnableHUDContinueOnUserData>& t);

protected:
    void Update() override;

private:
    bool asked_ = false;
    bool unlocked_ = false;
};

// Counts the steps of a screen's activity and, at the `steps`-th, sends `doneMessages` once (most
// often they cue in the praise, whose narration then says "Done"). With `items`, a step is one of
// them having left the parent it began under (dropped where it belongs), so an item moved on again
// counts once; without, each "Step" counts.
class ActivitySteps : public engine::Component {
public:
    int steps = 1;
    std::vector<engine::Ref<engine::SceneObject>> items;
    std::vector<Message> doneMessages;

    void Step();
    // The steps taken so far.
    int count() const;
    bool done() const { return done_; }

    static void Register(engine::TypeBuilder<ActivitySteps>& t);

protected:
    void Awake() override;

private:
    void SendDoneMessages();

    std::vector<engine::Ref<engine::SceneObject>> startParents_;
    int stepped_ = 0;
    bool done_ = false;
};

} // namespace Tovra::Framework
