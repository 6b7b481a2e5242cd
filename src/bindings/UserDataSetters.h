#pragma once

#include "audio/OptimizedGameObject.h"
#include "interaction/DragEffects.h"

#include "engine/ui/PointerEvents.h"

#include <string>

// Components that store a value when something happens: their first frame, a press, a drag that
// ended on a target, a drop. Those that write into the current screen's topic belong on lesson
// screens; without a current lesson screen they store nothing and say so in the log.

// Stores a value in the user dictionary on its first frame and, if asked, saves the user's file.
class SetUserData : public engine::Component {
public:
    std::string dataKey;
    std::string value;
    bool save = false;

    static void Register(engine::TypeBuilder<SetUserData>& t);

protected:
    void Start() override;
};

// Starts a new user on its first frame: the held user's data gives way to the defaults, so a
// registration never carries the identity, password or record id of whoever used the app before.
class StartNewUser : public engine::Component {
public:
    static void Register(engine::TypeBuilder<StartNewUser>& t);

protected:
    void Awake() override;
};

// Stores a value on the press: in the current screen's topic on a lesson screen, otherwise (or
// when `temporary`) in the user dictionary.
class ButtonEffectSetUserData : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    std::string key;
    std::string value;
    bool temporary = false;

    void OnPointerDown(engine::PointerEventData&) override { OnPointerDown(); }
    // Also reached as the named message "OnPointerDown", so content can store the value when
    // something else happened (a picture that went to the outbox).
    void OnPointerDown();

    static void Register(engine::TypeBuilder<ButtonEffectSetUserData>& t);
};

// Stores a value in the current screen's topic when the dragged item ends under another parent.
class DragEffectSetUserData : public DragEffectBase {
public:
    std::string key;
    std::string value;

    void EndDrag() override;

    static void Register(engine::TypeBuilder<DragEffectSetUserData>& t);
};

// Stores its value in the current screen's topic under the dropped object's name.
class DropEffectSetUserData : public OptimizedGameObject, public engine::IDropHandler {
public:
    std::string valueForDroppedObjectKey;

    void OnDrop(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData* e);

    static void Register(engine::TypeBuilder<DropEffectSetUserData>& t);
};

// Stores a whole number in the current screen's topic on every drop.
class DropEffectSetIntUserData : public OptimizedGameObject, public engine::IDropHandler {
public:
    std::string key;
    int value = 0;

    void OnDrop(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData* e);

    static void Register(engine::TypeBuilder<DropEffectSetIntUserData>& t);
};
