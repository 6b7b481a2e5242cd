/*
 * These components write a value into the user's data when an event reaches them: a start, a
 * press, a finished drag or a drop. The drag and drop effects fetch their target through
 * TopicToWrite, which logs a warning and returns null outside a lesson screen, so the write is
 * skipped. The press effect falls back to the user dictionary instead, and SetUserData writes to
 * the dictionary directly. SetUserData is also the one that can ask for the user's file to be
 * saved.
 */
#include "bindings/UserDataSetters.h"

#include "bindings/UserDataSource.h"
#include "userdata/LessonTopic.h"
#include "userdata/TempUserData.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(SetUserData, "SetUserData");
TOVRA_REGISTER_TYPE(StartNewUser, "StartNewUser");
TOVRA_REGISTER_TYPE(ButtonEffectSetUserData, "ButtonEffectSetUserData");
TOVRA_REGISTER_TYPE(DragEffectSetUserData, "DragEffectSetUserData");
TOVRA_REGISTER_TYPE(DropEffectSetUserData, "DropEffectSetUserData");
TOVRA_REGISTER_TYPE(DropEffectSetIntUserData, "DropEffectSetIntUserData");

namespace {

// The current screen's topic, or null with a warning naming who could not store what.
LessonTopic* TopicToWrite(const char* who, const std::string& key) {
    LessonTopic* topic = CurrentScreenTopic();
    if (!topic) engine::Log::Warning(std::string(who) + ": no lesson screen to store '" + key + "' in.");
    return topic;
}

} // namespace

// ---- SetUserData ----

void SetUserData::Register(engine::TypeBuilder<SetUserData>& t) {
    t.Setting("dataKey", &SetUserData::dataKey);
    t.Setting("value", &SetUserData::value);
    t.Setting("save", &SetUserData::save);
}

void SetUserData::Start() {
    UserDataManager::SetValueForKey(dataKey, value);
    // The save follows the write so that it covers the new value.
    if (save) UserDataManager::SaveUserData();
}

// ---- StartNewUser ----

void StartNewUser::Register(engine::TypeBuilder<StartNewUser>& t) {
    t.Base<engine::Component>();
}

void StartNewUser::Awake() {
    // The held data is replaced as a whole, so no key of the previous user has to be known or
    // cleared here. No save is asked for at this point.
    UserDataManager::SetTempUserData(TempUserData::GetDefault());
}

// ---- ButtonEffectSetUserData ----

void ButtonEffectSetUserData::Register(engine::TypeBuilder<ButtonEffectSetUserData>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("key", &ButtonEffectSetUserData::key);
    t.Setting("value", &ButtonEffectSetUserData::value);
    t.Setting("temporary", &ButtonEffectSetUserData::temporary);
    // OnPointerDown names two overloads; the cast picks the one without an argument for the
    // message.
    t.Message("OnPointerDown",
              static_cast<void (ButtonEffectSetUserData::*)()>(&ButtonEffectSetUserData::OnPointerDown));
}

void ButtonEffectSetUserData::OnPointerDown() {
    // With `temporary` set the screen is not even asked, so both reasons for a null topic share
    // the dictionary branch below. No warning is logged, because the dictionary is a regular
    // target here.
    LessonTopic* topic = temporary ? nullptr : CurrentScreenTopic();
    if (topic)
        topic->SetValueForKey(key, value);
    else
        UserDataManager::SetValueForKey(key, value);
}

// ---- DragEffectSetUserData ----

void DragEffectSetUserData::Register(engine::TypeBuilder<DragEffectSetUserData>& t) {
    t.Base<DragEffectBase>();
    t.Setting("key", &DragEffectSetUserData::key);
    t.Setting("value", &DragEffectSetUserData::value);
}

void DragEffectSetUserData::EndDrag() {
    // Checked before the topic is looked up, so a drag that ends under its old parent neither
    // stores nor warns.
    if (!ParentChanged()) return;
    if (LessonTopic* topic = TopicToWrite("DragEffectSetUserData", key)) topic->SetValueForKey(key, value);
}

// ---- DropEffectSetUserData ----

void DropEffectSetUserData::Register(engine::TypeBuilder<DropEffectSetUserData>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("valueForDroppedObjectKey", &DropEffectSetUserData::valueForDroppedObjectKey);
    t.Message("OnDrop", static_cast<void (DropEffectSetUserData::*)(engine::PointerEventData*)>(
                            &DropEffectSetUserData::OnDrop));
}

void DropEffectSetUserData::OnDrop(engine::PointerEventData& e) {
    // The interface's reference form hands on to the pointer form, so a real drop and the "OnDrop"
    // message run the same code.
    OnDrop(&e);
}

void DropEffectSetUserData::OnDrop(engine::PointerEventData* e) {
    // The message form may carry no event, and an event may have no dragged object; both end as
    // null and store nothing, since the object's name is the key.
    engine::SceneObject* dropped = e ? e->pointerDrag.get() : nullptr;
    if (!dropped) return;
    if (LessonTopic* topic = TopicToWrite("DropEffectSetUserData", dropped->name))
        topic->SetValueForKey(dropped->name, valueForDroppedObjectKey);
}

// ---- DropEffectSetIntUserData ----

void DropEffectSetIntUserData::Register(engine::TypeBuilder<DropEffectSetIntUserData>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("key", &DropEffectSetIntUserData::key);
    t.Setting("value", &DropEffectSetIntUserData::value);
    // A target that takes an item by itself tells its object's effects by this message.
    t.Message("OnDrop", static_cast<void (DropEffectSetIntUserData::*)(engine::PointerEventData*)>(
                            &DropEffectSetIntUserData::OnDrop));
}

void DropEffectSetIntUserData::OnDrop(engine::PointerEventData&) {
    // A null event is enough: the pointer form does not read its argument, as key and value both
    // come from the settings.
    OnDrop(static_cast<engine::PointerEventData*>(nullptr));
}

void DropEffectSetIntUserData::OnDrop(engine::PointerEventData*) {
    // The topic takes text, so a value of 3 is stored as "3".
    if (LessonTopic* topic = TopicToWrite("DropEffectSetIntUserData", key))
        topic->SetValueForKey(key, std::to_string(value));
}
