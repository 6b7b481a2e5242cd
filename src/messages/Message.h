#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Type.h"
#include "engine/ui/EnumNames.h"

#include <string>
#include <vector>

enum class EActivation : int { Activate = 0, Deactivate = 1, None = 2 };

namespace engine {
// Scenes may name the activation ("Activate") or give its number.
TOVRA_UI_ENUM_NAMES(::EActivation, {"Activate", 0}, {"Deactivate", 1}, {"None", 2});
} // namespace engine

// Applies an activation to an object: make it active, inactive, or leave it.
void ApplyActivation(engine::SceneObject* obj, EActivation activation);

// A scene-authored instruction: activate or deactivate objects and send them a named message, at
// once for `target` and one after another for `targets`.
class Message {
public:
    std::vector<engine::Ref<engine::SceneObject>> targets;
    float delayBetweenTargets = 0;
    engine::Ref<engine::SceneObject> target;
    EActivation activation = EActivation::Activate;
    std::string message;
    bool broadcast = false;

    // One named message, receiver optional; nothing for a null object or an empty name.
    static void Send(engine::SceneObject* target, const std::string& message, bool broadcast);
    void Send() const;
    void Reset() const;

    static void Register(engine::TypeBuilder<Message>& t);
};

// One object an audio cue shows or hides as its narration reaches it.
struct CueObject {
    engine::Ref<engine::SceneObject> gameObject;
    EActivation activation = EActivation::Activate;
    bool resetWhenDone = false;
    std::string initializationMessage;
    std::string message;
    std::string resetMessage;
    std::string doneMessage;

    void Initialize() const;
    void Reach() const;
    void Done() const;
    void Reset() const;

    static void Register(engine::TypeBuilder<CueObject>& t);
};

struct CueObject2 {
    EActivation activation = EActivation::Activate;
    bool resetActivationWhenDone = false;
    Message message;

    static void Register(engine::TypeBuilder<CueObject2>& t);
};

// The entrance and exit of a cue effect, reached by the named messages "CueIn" and "CueOut".
class ICueEffect {
public:
    virtual ~ICueEffect() = default;
    virtual void CueIn() = 0;
    virtual void CueOut() = 0;
};
