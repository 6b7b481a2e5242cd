#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

// A named boolean parameter and the value it starts with.
struct AnimatorParameter {
    std::string name;
    bool defaultValue = false;
    static void Register(TypeBuilder<AnimatorParameter>& t);
};

// A condition of a state: the parameter must have this value.
struct AnimatorCondition {
    std::string parameter;
    bool value = true;
    static void Register(TypeBuilder<AnimatorCondition>& t);
};

// What a state shows: a picture on the object's SpriteRenderer (none: the picture it was made with)
// and objects that are active only while the state is current.
struct AnimatorState {
    std::string name;
    std::vector<AnimatorCondition> conditions;
    std::shared_ptr<Asset> sprite;
    std::vector<Ref<SceneObject>> show;
    static void Register(TypeBuilder<AnimatorState>& t);
};

// A state machine over named boolean parameters, small and immediate: the current state is the
// first, in list order, whose conditions all hold (a state without conditions always does), and it
// changes the moment a parameter does.
class Animator : public Component {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;

    // Called with the new state's name when it changes.
    std::function<void(const std::string&)> onStateChanged;

    // An unknown name is logged and ignored (reads as false).
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    // The current state's name; empty when no state holds.
    const std::string& currentState() const;

    void Awake() override;

    static void Register(TypeBuilder<Animator>& t);

private:
    void Evaluate(bool force);
    const AnimatorParameter* Find(const std::string& name) const;

    std::vector<bool> values_;
    int current_ = -1;
    bool ready_ = false;
    std::shared_ptr<Asset> originalSprite_;
};

} // namespace engine
