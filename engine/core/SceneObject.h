/*
 * Holds the scene tree and the lookups that run over it. Each object owns its children and
 * components through unique_ptr, while parent_ and scene_ are plain back pointers, so a pointer
 * handed out here is borrowed. The component lookups match by dynamic_cast and skip entries that
 * are no longer alive; the tree versions extend this down through children_ or up through parent_.
 * At the end, a codec turns a Ref to an object or component into JSON and back through the context
 * it is given, falling back to the same lookups when reading.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Type.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class World;

// A node of the scene graph: name, tag, active flag, parent and ordered children, a transform, an
// optional rect transform for UI, and components. Parents own their children; scenes own roots.
class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "GameObject");
    ~SceneObject() override;

    // Makes an object under the parent, or a root of the active scene.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";

    bool activeSelf() const { return activeSelf_; }
    // Defaults to false while activeSelf_ defaults to true. The searches that skip inactive
    // objects test this flag, not activeSelf_.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    SceneObject* parent() const { return parent_; }
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    Scene* scene() const { return scene_; }
    SceneObject* root();

    // Counts every entry of children_, with no IsAlive test.
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws std::out_of_range for a bad index; a negative one turns into a huge size_t and is
    // caught the same way.
    SceneObject* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)).get(); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // 1 << 30 is 1073741824, larger than any realistic number of siblings, so it stands for the
    // last place without counting them.
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const SceneObject* ancestor) const;

    // "A/B/C" below this object; inactive objects included.
    SceneObject* Find(std::string_view path) const;
    // Depth-first search of the descendants by name.
    SceneObject* FindDescendant(std::string_view childName) const;
    std::string Path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // Null while the object has no rect transform, unlike transform(), which is a member and
    // always there.
    RectTransform* rectTransform() { return rect_.get(); }
    RectTransform& EnsureRectTransform();

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        // Taken before the move, which leaves c empty; it also keeps the type T, which the
        // overload's Component* result would lose.
        T* raw = c.get();
        AddComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    Component* AddComponent(const TypeInfo* type);
    // The live component of type T on this object, or a new one; prepare runs on a new one only,
    // after its Awake and OnEnable (which AddComponent runs).
    template <class T>
    T* GetOrAddComponent() {
        if (auto* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    template <class T, class Prepare>
    T* GetOrAddComponent(Prepare&& prepare) {
        if (auto* t = GetComponent<T>()) return t;
        T* added = AddComponent<T>();
        prepare(*added);
        return added;
    }

    // T may be a base class: the first live component in list order that casts to it wins. The
    // object's active state plays no part. Null when none fits.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Tests this object first, then finishes each child's subtree before the next child. With
    // children B and C, a match on a child of B is returned before one on C itself.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (ch->IsAlive())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachInTree([&](SceneObject* o) {
            // Returning false skips the whole subtree, so nothing below an inactive object is
            // collected either.
            if (!includeInactive && !o->activeInHierarchy_) return false;
            auto found = o->GetComponents<T>();
            out.insert(out.end(), found.begin(), found.end());
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        // Starts at this object, not its parent, and finds components on inactive objects too.
        for (auto* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    Component* GetComponentByType(const TypeInfo* type) const;
    // The raw list, which may hold components that are no longer alive, so callers test IsAlive
    // themselves. Adding a component while iterating can reallocate the vector and invalidate the
    // iteration.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

    // Pre-order walk of this object and its descendants; the visitor returns false to skip a subtree.
    void ForEachInTree(const std::function<bool(SceneObject*)>& visit) const;

private:
    friend class World;
    friend class Scene;
    friend class SceneBuilder;

    void ActivateTree();
    void DeactivateTree();
    void SetSceneRecursive(Scene* s);

    // Has no default constructor, so every SceneObject constructor must pass it its owner.
    Transform transform_;
    std::unique_ptr<RectTransform> rect_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    // The vector's order is the sibling order. Members are destroyed in reverse, so whatever the
    // destructor body leaves goes components first, then children.
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
};

// Defined here rather than in Component.h because the call needs the complete SceneObject. A
// component without an owner finds nothing.
template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

// A reference to another scene object or component as a setting: {"object": id} or
// {"object": id, "component": "TypeName"}.
template <class T>
struct FieldCodec<Ref<T>> {
    static JsonValue Write(const Ref<T>& v, WriteContext& ctx) {
        T* p = v.get();
        if (!p) return {};
        if constexpr (std::is_same_v<T, SceneObject>) {
            return ctx.ObjectRef(p);
        } else {
            JsonValue j = ctx.ObjectRef(p->gameObject());
            // A context without object references, such as the default WriteContext, returns no
            // JSON object, and then there is nothing to attach the component name to.
            if (j.IsObject()) j.Set("component", p->TypeName());
            return j;
        }
    }
    static void Read(Ref<T>& v, const JsonValue& j, ReadContext& ctx) {
        if (j.IsNull()) {
            v.Reset();
            return;
        }
        SceneObject* obj = ctx.ResolveObject(j);
        // An object that doesn't resolve clears the reference; this codec reports no problem for
        // it.
        if (!obj) {
            v.Reset();
            return;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = Ref<T>(obj);
        } else {
            T* found = nullptr;
            // The name picks among several components that all cast to T. Either the TypeName or
            // the registered simple name matches.
            if (auto* named = j.Find("component"); named && named->IsString()) {
                for (auto& c : obj->components())
                    if (auto* t = dynamic_cast<T*>(c.get());
                        t && (c->TypeName() == named->AsString() ||
                              (c->typeInfo() && c->typeInfo()->simpleName == named->AsString()))) {
                        found = t;
                        break;
                    }
            }
            // With no name, or a name that matched nothing, the first live T is taken silently; a
            // problem is reported only if there is none at all.
            if (!found) found = obj->GetComponent<T>();
            if (!found) ctx.Problem("object '" + obj->Path() + "' has no component of the referenced kind");
            v = Ref<T>(found);
        }
    }
};

} // namespace engine
