#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

// Shared by an object and every Ref to it; cleared when the object is destroyed, long before its
// memory goes, so a Ref never reaches a destroyed object.
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    // Whatever way an object goes, a Ref to it reads null afterwards.
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& life() const { return life_; }

protected:
    void MarkDestroyed() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
};

// A weak reference to a scene object or component: reads as null once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : ptr_(o.get()), life_(ptr_ ? ptr_->life() : nullptr) {}

    T* get() const { return ptr_ && life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    // True when the reference was set to an object that has since been destroyed.
    bool WasDestroyed() const { return ptr_ && !(life_ && life_->alive); }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

// A callback, for an event that may outlive the object, that calls fn on the object while it lives
// and does nothing once it is gone. fn is a member function or a callable taking T&; the event's
// arguments follow the object:
//   button->onClick.AddListener(WhileAlive(this, &Screen::Exit));
//   slider->onValueChanged.push_back(WhileAlive(this, [](PlayMovie& m, float) { m.Seek(); }));
template <class T, class F>
auto WhileAlive(T* object, F fn) {
    return [target = Ref<T>(object), fn = std::move(fn)](auto&&... args) {
        if (T* o = target.get()) std::invoke(fn, *o, std::forward<decltype(args)>(args)...);
    };
}

} // namespace engine
