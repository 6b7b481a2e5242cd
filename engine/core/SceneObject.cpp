/*
 * Keeps the object tree, its active flags and the component hooks in step. Moving an object passes
 * its unique_ptr from one owner's list to another, and the order of that list is the sibling
 * order. SetActive, SetParent and AddComponent work out whether something became active or
 * inactive, and Awake, OnEnable and OnDisable then run through World::SafeCall. Hooks may change
 * the tree, so the activation code holds Refs and checks them again after such calls.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

// A new object is switched on itself but not active in the hierarchy, so components added now stay
// asleep until ActivateTree reaches it.
SceneObject::SceneObject(std::string n) : name(std::move(n)), transform_(this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    // Gives null when there is no current world, so callers must check.
    auto* w = World::Current();
    return w ? w->CreateObject(std::move(name), parent) : nullptr;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

RectTransform& SceneObject::EnsureRectTransform() {
    if (!rect_) rect_ = std::make_unique<RectTransform>();
    return *rect_;
}

// Uses its own stack instead of recursion, so deep trees don't use up the call stack. The stack
// holds plain pointers: a visitor must not free objects that are still waiting on it.
void SceneObject::ForEachInTree(const std::function<bool(SceneObject*)>& visit) const {
    std::vector<SceneObject*> stack{const_cast<SceneObject*>(this)};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // A dead descendant is skipped along with all below it, but the starting object is visited
        // even when dead.
        if (!o->IsAlive() && o != this) continue;
        if (!visit(o)) continue;
        // Pushed in reverse so the first child is popped first: A with children B and C is visited
        // as A, B, all below B, then C.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

void SceneObject::SetSceneRecursive(Scene* s) {
    ForEachInTree([s](SceneObject* o) {
        o->scene_ = s;
        return true;
    });
}

// Runs Awake and OnEnable down the newly active part of the tree. Hooks may add, remove or
// deactivate objects, so everything is re-checked through refs as it goes.
void SceneObject::ActivateTree() {
    auto* world = World::Current();
    std::vector<Ref<SceneObject>> stack{Ref<SceneObject>(this)};
    while (!stack.empty()) {
        SceneObject* o = stack.back().get();
        stack.pop_back();
        // An object that is already active is passed over, so a hook that switched on part of the
        // tree itself doesn't cause a second round there.
        if (!o || !o->activeSelf_ || o->activeInHierarchy_) continue;
        // The parent was active when this child was pushed, but a hook of an earlier sibling may
        // have switched it off since.
        if (o->parent_ && !o->parent_->activeInHierarchy_) continue;
        // Set before the hooks, so that they see the object as active and a component added by one
        // of them is woken by AddComponent.
        o->activeInHierarchy_ = true;
        // A copy of the list, because a hook that adds a component could reallocate components_ in
        // the middle of the loop.
        std::vector<Ref<Component>> comps;
        for (auto& c : o->components_)
            comps.emplace_back(c.get());
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c || !o->activeInHierarchy_) continue;
            if (!c->awoken_) {
                // Marked before the call, so that coming back here from inside Awake can't run it
                // twice.
                c->awoken_ = true;
                World::SafeCall(c, "Awake", &Component::Awake);
            }
            // Awake may have destroyed the component, disabled it or switched its object off; in
            // each case OnEnable and the queued Start are left out.
            c = ref.get();
            if (c && c->enabled_ && !c->enableDelivered_ && o->activeInHierarchy_) {
                c->enableDelivered_ = true;
                World::SafeCall(c, "OnEnable", &Component::OnEnable);
                if (ref && world) world->QueueStart(c);
            }
        }
        if (!o->IsAlive() || !o->activeInHierarchy_) continue;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.emplace_back(it->get());
    }
}

void SceneObject::DeactivateTree() {
    auto* world = World::Current();
    std::vector<Ref<SceneObject>> order;
    ForEachInTree([&](SceneObject* o) {
        // Nothing below an inactive object is active, so the whole branch can be cut.
        if (!o->activeInHierarchy_) return false;
        order.emplace_back(o);
        return true;
    });
    // All flags are cleared before the first OnDisable, so each hook sees the entire subtree as
    // inactive, not half of it.
    for (auto& ref : order)
        if (ref) ref->activeInHierarchy_ = false;
    for (auto& ref : order) {
        SceneObject* o = ref.get();
        if (!o) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : o->components_)
            comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.get();
            if (!c) continue;
            // Routines stop for disabled components too, while OnDisable goes only to those that
            // had OnEnable delivered.
            if (world) world->routines().StopAll(c);
            if (c->enableDelivered_) {
                c->enableDelivered_ = false;
                World::SafeCall(c, "OnDisable", &Component::OnDisable);
            }
        }
    }
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    activeSelf_ = value;
    // For a root, a loaded scene stands in for the active parent. Under an inactive parent only
    // activeSelf_ changes, and the hooks wait until the parent is switched on.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded);
    if (!parentActive) return;
    if (value)
        ActivateTree();
    else if (activeInHierarchy_)
        DeactivateTree();
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this || destroyed_) return;
    // Without this check the subtree would own itself and hang loose from any scene.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Cannot make '" + name + "' a child of its own descendant '" + newParent->name + "'.");
        return;
    }
    auto* world = World::Current();
    if (!world) return;
    // The world pose depends on the old parent, so it must be read before Detach.
    Vector3 pos = transform_.position();
    Quaternion rot = transform_.rotation();
    Vector3 scale = transform_.lossyScale();
    bool wasActive = activeInHierarchy_;

    // From here self is the sole owner; it has to end up in a new list, or the object is destroyed
    // on return.
    std::unique_ptr<SceneObject> self = world->Detach(this);
    if (!self) return;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
        SetSceneRecursive(newParent->scene_);
    } else {
        Scene* s = scene_ ? scene_ : &world->ActiveScene();
        parent_ = nullptr;
        s->roots_.push_back(std::move(self));
        SetSceneRecursive(s);
    }
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vector3 ps = parent_ ? parent_->transform_.lossyScale() : Vector3::One();
        // Local scale is world scale over parent scale: 2 under a parent of 4 gives 0.5. An axis
        // where the parent's scale is 0 gets 0 instead of a division by zero.
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        transform_.localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded);
    // Hooks run only if the state differs: a move between two active parents calls neither
    // OnDisable nor OnEnable.
    bool nowActive = parentActive && activeSelf_;
    if (wasActive && !nowActive)
        DeactivateTree();
    else if (!wasActive && nowActive)
        ActivateTree();
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    // Starts at the parent, so an object is not a child of itself.
    for (auto* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

int SceneObject::GetSiblingIndex() const {
    const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    std::unique_ptr<SceneObject> self = std::move(*it);
    list->erase(it);
    // Clamped after the removal, when the list is one shorter. Moving A to 2 in A, B, C leaves B,
    // C, and inserting at 2 gives B, C, A.
    std::size_t at = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), 0, list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Doubled or leading slashes are ignored, and an empty path returns this object.
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->IsAlive() && ch->name == part) {
                // The first live match is final. If two children are called A and only the second
                // has a B, "A/B" finds nothing.
                next = ch.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindDescendant(std::string_view childName) const {
    SceneObject* found = nullptr;
    for (auto& ch : children_) {
        ch->ForEachInTree([&](SceneObject* o) {
            // Once found is set, entries left on the walk's stack can't replace it.
            if (!found && o->name == childName) found = o;
            return !found;
        });
        if (found) break;
    }
    return found;
}

std::string SceneObject::Path() const {
    std::string p = name;
    // Starts with the root's name, whereas Find expects a path that begins below the object it is
    // called on.
    for (auto* o = parent_; o; o = o->parent_)
        p = o->name + "/" + p;
    return p;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    raw->owner_ = this;
    // Stored before any hook runs, so Awake can already find its own component on the object.
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        Ref<Component> ref(raw);
        raw->awoken_ = true;
        World::SafeCall(raw, "Awake", &Component::Awake);
        // If Awake switched the object off and on again, ActivateTree has already delivered
        // OnEnable; the flag prevents a second one.
        if (ref && raw->enabled_ && activeInHierarchy_ && !raw->enableDelivered_) {
            raw->enableDelivered_ = true;
            World::SafeCall(raw, "OnEnable", &Component::OnEnable);
            if (ref)
                if (auto* w = World::Current()) w->QueueStart(raw);
        }
    }
    return raw;
}

Component* SceneObject::AddComponent(const TypeInfo* type) {
    if (!type || !type->createComponent) {
        Log::Error("Cannot add a component of type '" + (type ? type->fullName : std::string("?")) + "'.");
        return nullptr;
    }
    return AddComponent(type->createComponent());
}

Component* SceneObject::GetComponentByType(const TypeInfo* type) const {
    for (auto& c : components_)
        if (c->IsAlive() && c->typeInfo() && c->typeInfo()->IsA(type)) return c.get();
    return nullptr;
}

} // namespace engine
