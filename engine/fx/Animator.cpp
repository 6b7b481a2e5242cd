/*
 * Turns named boolean parameters into a current state and shows that state through the object's
 * sprite and the objects in its `show` list. The live values sit in `values_`, matched to
 * `parameters` by index, so both lists must keep the same order. SetBool before Awake only stores
 * a value; Awake fills in the missing ones and forces the first Evaluate. After that, a SetBool
 * that changes a value evaluates again before it returns.
 */
#include "engine/fx/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

TOVRA_REGISTER_TYPE(AnimatorParameter, "engine.fx.AnimatorParameter");
TOVRA_REGISTER_TYPE(AnimatorCondition, "engine.fx.AnimatorCondition");
TOVRA_REGISTER_TYPE(AnimatorState, "engine.fx.AnimatorState");
TOVRA_REGISTER_TYPE(Animator, "engine.fx.Animator");

void AnimatorParameter::Register(TypeBuilder<AnimatorParameter>& t) {
    t.Setting("name", &AnimatorParameter::name);
    t.Setting("defaultValue", &AnimatorParameter::defaultValue);
}

void AnimatorCondition::Register(TypeBuilder<AnimatorCondition>& t) {
    t.Setting("parameter", &AnimatorCondition::parameter);
    t.Setting("value", &AnimatorCondition::value);
}

void AnimatorState::Register(TypeBuilder<AnimatorState>& t) {
    t.Setting("name", &AnimatorState::name);
    t.Setting("conditions", &AnimatorState::conditions);
    t.Setting("sprite", &AnimatorState::sprite);
    t.Setting("show", &AnimatorState::show);
}

void Animator::Register(TypeBuilder<Animator>& t) {
    t.Base<Component>();
    t.Setting("parameters", &Animator::parameters);
    t.Setting("states", &Animator::states);
}

void Animator::Awake() {
    // Values set while the object was still inactive stand.
    while (values_.size() < parameters.size())
        values_.push_back(parameters[values_.size()].defaultValue);
    // Taken before the first Evaluate, which may replace the sprite; states without a sprite of
    // their own return to this one.
    if (auto* sr = GetComponent<SpriteRenderer>()) originalSprite_ = sr->sprite;
    ready_ = true;
    // Forced because `current_` starts at -1, which is also the result when no state holds;
    // unforced, the `show` objects would then not be hidden.
    Evaluate(true);
}

// The first of several parameters with the same name wins. Callers subtract `parameters.data()`
// from the pointer to get the index into `values_`, so it must point into the vector itself.
const AnimatorParameter* Animator::Find(const std::string& name) const {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

bool Animator::HasParameter(const std::string& name) const {
    return Find(name) != nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
    const AnimatorParameter* p = Find(name);
    if (!p) {
        Log::Warning("Animator on '" + (gameObject() ? gameObject()->Path() : std::string()) +
                     "': parameter '" + name + "' does not exist.");
        return;
    }
    // Parameters added by code after creation start at their defaults.
    std::size_t i = static_cast<std::size_t>(p - parameters.data());
    while (values_.size() < parameters.size())
        values_.push_back(parameters[values_.size()].defaultValue);
    // Setting the same value again ends here, without a new evaluation or callback.
    if (values_[i] == value) return;
    values_[i] = value;
    if (ready_) Evaluate(false);
}

bool Animator::GetBool(const std::string& name) const {
    const AnimatorParameter* p = Find(name);
    if (!p) {
        Log::Warning("Animator on '" + (gameObject() ? gameObject()->Path() : std::string()) +
                     "': parameter '" + name + "' does not exist.");
        return false;
    }
    std::size_t i = static_cast<std::size_t>(p - parameters.data());
    // `values_` can be shorter than `parameters` before Awake or after code added a parameter; the
    // default is what the list would be filled with later.
    return i < values_.size() ? values_[i] : p->defaultValue;
}

const std::string& Animator::currentState() const {
    // Gives the returned reference something lasting to refer to when `current_` is -1 or past the
    // end of `states`.
    static const std::string none;
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[current_].name : none;
}

// Takes the first state that holds. With state 0 needing `x` true and state 1 without conditions,
// `x` false gives 1 and `x` true gives 0. A condition on an unknown parameter reads false, so it
// holds when it asks for false.
void Animator::Evaluate(bool force) {
    int next = -1;
    for (std::size_t s = 0; s < states.size() && next < 0; ++s) {
        bool holds = true;
        for (auto& c : states[s].conditions)
            if (GetBool(c.parameter) != c.value) {
                holds = false;
                break;
            }
        if (holds) next = static_cast<int>(s);
    }
    if (next == current_ && !force) return;
    current_ = next;
    // Hide what the other states show first, so an object two states share stays on.
    for (std::size_t s = 0; s < states.size(); ++s)
        if (static_cast<int>(s) != next)
            for (auto& o : states[s].show)
                if (o) o->SetActive(false);
    if (next >= 0)
        for (auto& o : states[next].show)
            if (o) o->SetActive(true);
    if (auto* sr = GetComponent<SpriteRenderer>())
        sr->sprite = next >= 0 && states[next].sprite ? states[next].sprite : originalSprite_;
    // Comes last, so the callback finds the objects and the sprite already switched. The forced
    // call from Awake reaches it too, with an empty name when no state holds.
    if (onStateChanged) onStateChanged(currentState());
}

} // namespace engine
