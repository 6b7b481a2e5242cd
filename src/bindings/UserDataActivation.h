#pragma once

#include "bindings/UserDataSource.h"

#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class RawImage;
class SceneObject;
class Toggle;
} // namespace engine

// Objects, controls, toggles and pictures that follow what the user stored earlier. Those with
// UpdateFromUserData refresh whenever they are enabled; the others act on their first frame.

// Shows the object at the stored position of its list and hides the others.
class ActivateFromUserData : public engine::Component {
public:
    int specificLessonId = 0;
    int specificTopicId = 0;
    std::string key;
    bool readFromTemporaryData = false;
    std::vector<engine::Ref<engine::SceneObject>> objects;

    void UpdateFromUserData();

    static void Register(engine::TypeBuilder<ActivateFromUserData>& t);

protected:
    void OnEnable() override;
};

// Shows its target when the value stored in one named topic compares to `value`.
class ActivateFromUserDataComparsion : public engine::Component {
public:
    int specificLessonId = 0;
    int specificTopicId = 0;
    std::string key;
    int value = 0;
    EComparsion comparsion = EComparsion::GreatherThan;
    // Its own object when not set.
    engine::Ref<engine::SceneObject> target;

    // GreatherThan: stored > value; LowerThan: stored <= value; Equal: stored == value.
    static bool Holds(EComparsion comparsion, int stored, int value);

    static void Register(engine::TypeBuilder<ActivateFromUserDataComparsion>& t);

protected:
    void Start() override;
};

// Shows its target exactly when the user dictionary holds the key.
class ActivateFromKeyPresenceInUserData : public engine::Component {
public:
    std::string key;
    // Its own object when not set.
    engine::Ref<engine::SceneObject> target;

    static void Register(engine::TypeBuilder<ActivateFromKeyPresenceInUserData>& t);

protected:
    void Start() override;
};

// The object's control is usable exactly when the user dictionary holds the key.
class InteractableFromKeyPresenceInUserData : public engine::Component {
public:
    std::string key;

    static void Register(engine::TypeBuilder<InteractableFromKeyPresenceInUserData>& t);

protected:
    void Start() override;
};

// The object's control is usable exactly when the user dictionary does not hold the key.
class NonInteractableFromKeyPresenceInUserData : public engine::Component {
public:
    std::string key;

    static void Register(engine::TypeBuilder<NonInteractableFromKeyPresenceInUserData>& t);

protected:
    void Start() override;
};

// Switches on the toggle at the stored position; the toggles' group switches the others off.
class SetToggleGoupFromUserData : public engine::Component {
public:
    int specificLessonId = 0;
    int specificTopicId = 0;
    std::string key;
    std::vector<engine::Ref<engine::Toggle>> toggles;

    void UpdateFromUserData();

    static void Register(engine::TypeBuilder<SetToggleGoupFromUserData>& t);

protected:
    void OnEnable() override;
};

// Shows the picture stored under the key (a photo taken earlier).
class SetRawImageTextureFromUserData : public engine::Component {
public:
    std::string key;
    engine::Ref<engine::RawImage> rawImage;

    void UpdateFromUserData();

    static void Register(engine::TypeBuilder<SetRawImageTextureFromUserData>& t);

protected:
    void OnEnable() override;
};

// A screen that differs with a signed-in learner and without one (before anyone signs in the held
// data is the device's anonymous user, whose identity number is empty): on its first frame it shows
// `withLearner` or `withoutLearner` and makes the buttons of `needLearner` usable only with a learner.
class SignedInLearnerGate : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> withLearner;
    std::vector<engine::Ref<engine::SceneObject>> withoutLearner;
    std::vector<engine::Ref<engine::Button>> needLearner;

    static bool LearnerSignedIn();

    static void Register(engine::TypeBuilder<SignedInLearnerGate>& t);

protected:
    void Start() override;
};
