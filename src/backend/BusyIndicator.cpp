#include "backend/BusyIndicator.h"

#include "screens/HUD.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Tovra::Framework::Managers {

namespace {

int count = 0;

// Reads a reference setting without knowing its owner's type: the registry writes the reference
// through the context, which keeps the object it names.
class ObjectCatcher : public engine::WriteContext {
public:
    engine::JsonValue ObjectRef(const engine::SceneObject* obj) override {
        caught = const_cast<engine::SceneObject*>(obj);
        return engine::JsonValue::MakeObject();
    }
    engine::SceneObject* caught = nullptr;
};

} // namespace

engine::SceneObject* BusyIndicator::FindReferenced(std::string_view typeName, std::string_view setting) {
    auto* world = engine::World::Current();
    if (!world) return nullptr;
    engine::SceneObject* icon = nullptr;
    world->ForEachObject(
        [&](engine::SceneObject* o) {
            if (icon) return;
            for (auto& c : o->components()) {
                if (!c->IsAlive()) continue;
                const engine::TypeInfo* info = c->typeInfo();
                if (!info || info->simpleName != typeName) continue;
                if (const engine::FieldInfo* field = info->FindField(setting)) {
                    ObjectCatcher catcher;
                    // The field's owner may be a base of the HUD: adjust the pointer as the registry does.
                    info->ForEachField(dynamic_cast<const void*>(c.get()),
                                       [&](const engine::FieldInfo& f, const void* p) {
                                           if (&f == field) f.write(p, catcher);
                                       });
                    icon = catcher.caught;
                }
                return;
            }
        },
        true);
    return icon;
}

namespace {

void SetShown(bool shown) {
    if (auto* icon = BusyIndicator::Find(); icon && icon->IsAlive()) icon->SetActive(shown);
}

} // namespace

engine::SceneObject* BusyIndicator::Find() {
    if (finder) return finder();
    auto* hud = Tovra::Framework::HUD::Find();
    return hud ? hud->progressIcon.get() : nullptr;
}

void BusyIndicator::Show() {
    ++count;
    SetShown(true);
}

void BusyIndicator::Hide() {
    if (count > 0) --count;
    if (count == 0) SetShown(false);
}

int BusyIndicator::holders() {
    return count;
}

void BusyIndicator::ResetForTests() {
    count = 0;
    finder = nullptr;
}

} // namespace Tovra::Framework::Managers
