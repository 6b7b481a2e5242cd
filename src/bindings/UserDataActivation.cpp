/*
 * Small scene components that set what is shown, selected or clickable from the stored user data.
 * Those that work in OnEnable read the data again each time they are enabled and also answer the
 * message "UpdateFromUserData"; those that work in Start register no message to repeat their
 * check. Values come either through a UserDataSource, which takes the lesson and topic ids, or
 * straight from UserDataManager. A value that cannot be read as a number or a picture is logged
 * and leaves the screen as it was.
 */
#include "bindings/UserDataActivation.h"

#include "userdata/LessonTopic.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"

#include <optional>
#include <stdexcept>

TOVRA_REGISTER_TYPE(ActivateFromUserData, "ActivateFromUserData");
TOVRA_REGISTER_TYPE(ActivateFromUserDataComparsion, "ActivateFromUserDataComparsion");
TOVRA_REGISTER_TYPE(ActivateFromKeyPresenceInUserData, "ActivateFromKeyPresenceInUserData");
TOVRA_REGISTER_TYPE(InteractableFromKeyPresenceInUserData, "InteractableFromKeyPresenceInUserData");
TOVRA_REGISTER_TYPE(NonInteractableFromKeyPresenceInUserData, "NonInteractableFromKeyPresenceInUserData");
TOVRA_REGISTER_TYPE(SetToggleGoupFromUserData, "SetToggleGoupFromUserData");
TOVRA_REGISTER_TYPE(SetRawImageTextureFromUserData, "SetRawImageTextureFromUserData");
TOVRA_REGISTER_TYPE(SignedInLearnerGate, "SignedInLearnerGate");

namespace {

// A stored value that is not a whole number ends this refresh only, leaving what is shown as it is.
std::optional<int> ReadInt(const UserDataSource& source, const std::string& key, const char* who) {
    try {
        return source.GetInt(key);
    } catch (const std::invalid_argument&) {
        engine::Log::Warning(std::string(who) + ": the value of '" + key + "' is not a whole number.");
        return std::nullopt;
    }
}

// Finds the control on the same object as the component; without one the call does nothing.
void SetInteractable(engine::Component* self, bool interactable) {
    if (auto* control = self->GetComponent<engine::Selectable>()) control->interactable = interactable;
}

} // namespace

// ---- ActivateFromUserData ----

void ActivateFromUserData::Register(engine::TypeBuilder<ActivateFromUserData>& t) {
    t.Setting("specificLessonId", &ActivateFromUserData::specificLessonId);
    t.Setting("specificTopicId", &ActivateFromUserData::specificTopicId);
    t.Setting("key", &ActivateFromUserData::key);
    t.Setting("readFromTemporaryData", &ActivateFromUserData::readFromTemporaryData);
    t.Setting("objects", &ActivateFromUserData::objects);
    t.Message("UpdateFromUserData", &ActivateFromUserData::UpdateFromUserData);
}

void ActivateFromUserData::OnEnable() {
    UpdateFromUserData();
}

// Treats the stored number as an index into objects and shows that one alone. With three objects,
// 1 shows the second and hides the other two, while -1 or 3 matches none and hides them all.
void ActivateFromUserData::UpdateFromUserData() {
    UserDataSource source{specificLessonId, specificTopicId, readFromTemporaryData};
    std::optional<int> index = ReadInt(source, key, "ActivateFromUserData");
    // No number means no change, which differs from an index out of range: that one hides
    // everything.
    if (!index) return;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (auto* o = objects[i].get()) o->SetActive(static_cast<int>(i) == *index);
}

// ---- ActivateFromUserDataComparsion ----

void ActivateFromUserDataComparsion::Register(engine::TypeBuilder<ActivateFromUserDataComparsion>& t) {
    t.Setting("specificLessonId", &ActivateFromUserDataComparsion::specificLessonId);
    t.Setting("specificTopicId", &ActivateFromUserDataComparsion::specificTopicId);
    t.Setting("key", &ActivateFromUserDataComparsion::key);
    t.Setting("value", &ActivateFromUserDataComparsion::value);
    t.Setting("comparsion", &ActivateFromUserDataComparsion::comparsion);
    t.Setting("target", &ActivateFromUserDataComparsion::target);
}

// Kept static and free of user data, so the outcome depends on the three arguments alone.
bool ActivateFromUserDataComparsion::Holds(EComparsion comparsion, int stored, int value) {
    switch (comparsion) {
    case EComparsion::GreatherThan:
        return stored > value;
    case EComparsion::LowerThan:
        return stored <= value;
    case EComparsion::Equal:
        return stored == value;
    }
    // Reached when the setting holds a number outside the enumerators; the target is then hidden.
    return false;
}

// The result is applied to the target in both directions, so an object the scene has active is
// hidden when the comparison fails. With either id at 0 the stored value stays 0, and Equal
// against a value of 0 shows the target.
void ActivateFromUserDataComparsion::Start() {
    // Always the named topic, never the current screen's. Without both ids there is no such
    // topic: reading one would add a lesson 0 to the user's record, so the value reads as 0.
    int stored = 0;
    if (specificLessonId != 0 && specificTopicId != 0)
        stored = UserDataManager::GetLessonTopic(specificLessonId, specificTopicId)->GetIntForKey(key, 0);
    // Without a target the component acts on its own object, and so may deactivate itself.
    engine::SceneObject* o = target ? target.get() : gameObject();
    if (o) o->SetActive(Holds(comparsion, stored, value));
}

// ---- ActivateFromKeyPresenceInUserData ----

void ActivateFromKeyPresenceInUserData::Register(engine::TypeBuilder<ActivateFromKeyPresenceInUserData>& t) {
    t.Setting("key", &ActivateFromKeyPresenceInUserData::key);
    t.Setting("target", &ActivateFromKeyPresenceInUserData::target);
}

// Presence alone counts, not the value: a key stored with nothing in it still shows the target.
void ActivateFromKeyPresenceInUserData::Start() {
    engine::SceneObject* o = target ? target.get() : gameObject();
    if (o) o->SetActive(UserDataManager::ContainsKey(key));
}

// ---- InteractableFromKeyPresenceInUserData, NonInteractableFromKeyPresenceInUserData ----

void InteractableFromKeyPresenceInUserData::Register(
    engine::TypeBuilder<InteractableFromKeyPresenceInUserData>& t) {
    t.Setting("key", &InteractableFromKeyPresenceInUserData::key);
}

// The control is set either way, so a missing key also disables one that the scene has enabled.
void InteractableFromKeyPresenceInUserData::Start() {
    SetInteractable(this, UserDataManager::ContainsKey(key));
}

void NonInteractableFromKeyPresenceInUserData::Register(
    engine::TypeBuilder<NonInteractableFromKeyPresenceInUserData>& t) {
    t.Setting("key", &NonInteractableFromKeyPresenceInUserData::key);
}

// The exact opposite of the component above: the control works until the key exists, which suits a
// step that is done once.
void NonInteractableFromKeyPresenceInUserData::Start() {
    SetInteractable(this, !UserDataManager::ContainsKey(key));
}

// ---- SetToggleGoupFromUserData ----

void SetToggleGoupFromUserData::Register(engine::TypeBuilder<SetToggleGoupFromUserData>& t) {
    t.Setting("specificLessonId", &SetToggleGoupFromUserData::specificLessonId);
    t.Setting("specificTopicId", &SetToggleGoupFromUserData::specificTopicId);
    t.Setting("key", &SetToggleGoupFromUserData::key);
    t.Setting("toggles", &SetToggleGoupFromUserData::toggles);
    t.Message("UpdateFromUserData", &SetToggleGoupFromUserData::UpdateFromUserData);
}

void SetToggleGoupFromUserData::OnEnable() {
    UpdateFromUserData();
}

// Turns on the toggle at the stored index and leaves the others untouched here. With three
// toggles, 0 to 2 select one; -1 or 3 changes nothing, unlike ActivateFromUserData, where such an
// index hides every object.
void SetToggleGoupFromUserData::UpdateFromUserData() {
    UserDataSource source{specificLessonId, specificTopicId};
    std::optional<int> index = ReadInt(source, key, "SetToggleGoupFromUserData");
    // The negative test must come before the cast to size_t below, where -1 would wrap to a huge
    // index.
    if (!index || *index < 0 || *index >= static_cast<int>(toggles.size())) return;
    if (auto* toggle = toggles[static_cast<std::size_t>(*index)].get()) toggle->SetIsOn(true);
}

// ---- SetRawImageTextureFromUserData ----

void SetRawImageTextureFromUserData::Register(engine::TypeBuilder<SetRawImageTextureFromUserData>& t) {
    t.Setting("key", &SetRawImageTextureFromUserData::key);
    t.Setting("rawImage", &SetRawImageTextureFromUserData::rawImage);
    t.Message("UpdateFromUserData", &SetRawImageTextureFromUserData::UpdateFromUserData);
}

void SetRawImageTextureFromUserData::OnEnable() {
    UpdateFromUserData();
}

void SetRawImageTextureFromUserData::UpdateFromUserData() {
    // A user who has no photo has the key with nothing in it: what is shown stays (a placeholder).
    if (!UserDataManager::ContainsKey(key) || UserDataManager::GetStringForkey(key, "").empty()) return;
    // Checked before the picture is fetched, so no texture is made when there is nowhere to show
    // it.
    auto* image = rawImage.get();
    if (!image) return;
    try {
        // The assignment happens only after the fetch returns, so an exception leaves the previous
        // texture in place.
        image->texture = UserDataManager::GetTexture2DForKey(key);
    } catch (const std::invalid_argument&) {
        // A damaged picture leaves the one shown; the rest of the screen goes on.
        engine::Log::Warning("SetRawImageTextureFromUserData: the value of '" + key + "' is not a picture.");
    }
}

// ---- SignedInLearnerGate ----

void SignedInLearnerGate::Register(engine::TypeBuilder<SignedInLearnerGate>& t) {
    t.Setting("withLearner", &SignedInLearnerGate::withLearner);
    t.Setting("withoutLearner", &SignedInLearnerGate::withoutLearner);
    t.Setting("needLearner", &SignedInLearnerGate::needLearner);
}

// A learner counts as signed in when the identity number is not empty; a missing key reads as
// empty through the default. The synchronisation pass compares this same key with a file's
// id_code.
bool SignedInLearnerGate::LearnerSignedIn() {
    return !UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", "").empty();
}

// The state is read once and used for all three lists, so they cannot disagree. A sign-in after
// Start changes nothing here. Empty slots are skipped.
void SignedInLearnerGate::Start() {
    const bool signedIn = LearnerSignedIn();
    for (auto& o : withLearner)
        if (auto* object = o.get()) object->SetActive(signedIn);
    // Runs after the loop above, so an object placed in both lists ends up following this one.
    for (auto& o : withoutLearner)
        if (auto* object = o.get()) object->SetActive(!signedIn);
    // These buttons are only enabled or disabled; their objects keep the visibility they had.
    for (auto& b : needLearner)
        if (auto* button = b.get()) button->interactable = signedIn;
}
