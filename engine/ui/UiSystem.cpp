#include "engine/ui/UiSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"

#include <algorithm>

namespace engine {
namespace {

struct Installed {
    World* world = nullptr;
    // Held by the world's hooks: it expires with the world, even when a new world reuses the address.
    std::weak_ptr<int> alive;
    std::unique_ptr<UiSystem> state;
};

// One entry per live world: nested worlds (a check that builds a scene into a world of its own)
// come and go without disturbing the outer one.
std::vector<Installed>& Worlds() {
    static std::vector<Installed> list;
    return list;
}

UiSystem& Detached() {
    static UiSystem s;
    return s;
}

Installed* Find(World* w) {
    auto& list = Worlds();
    std::erase_if(list, [](const Installed& i) { return i.alive.expired(); });
    for (auto& i : list)
        if (i.world == w) return &i;
    return nullptr;
}

Vector2& Screen() {
    static Vector2 size{1280, 800};
    return size;
}

// Sibling indices from the scene root down, for sorting canvases in hierarchy order.
std::vector<int> HierarchyKey(const SceneObject* o) {
    std::vector<int> key;
    for (; o; o = o->parent())
        key.push_back(o->GetSiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

} // namespace

void UiSystem::EnsureInstalled() {
    auto* w = World::Current();
    if (!w || Find(w)) return;
    Installed entry;
    entry.world = w;
    entry.state = std::make_unique<UiSystem>();
    auto marker = std::make_shared<int>(0);
    entry.alive = marker;
    w->AddHook(World::Phase::Input, [marker] { EventSystem::ProcessFromHook(); });
    w->AddHook(World::Phase::Layout, [marker] { UiLayout::Run(); });
    Worlds().push_back(std::move(entry));
}

UiSystem& UiSystem::Get() {
    auto* w = World::Current();
    if (!w) return Detached();
    EnsureInstalled();
    return *Find(w)->state;
}

Vector2 UiSystem::ScreenSize() {
    return Screen();
}

void UiSystem::SetScreenSize(Vector2 logical) {
    if (logical.x > 0 && logical.y > 0) Screen() = logical;
}

UiSystem::Node& UiSystem::NodeOf(const SceneObject* obj) {
    auto& n = nodes_[obj];
    auto life = n.life.lock();
    if (life.get() != obj->life().get()) {
        // A new object at the address of a destroyed one.
        n = Node{};
        n.life = obj->life();
    }
    return n;
}

const UiSystem::Node* UiSystem::FindNode(const SceneObject* obj) const {
    auto it = nodes_.find(obj);
    if (it == nodes_.end()) return nullptr;
    auto life = it->second.life.lock();
    return life.get() == obj->life().get() ? &it->second : nullptr;
}

void UiSystem::SweepNodes() {
    std::erase_if(nodes_, [](auto& kv) {
        auto life = kv.second.life.lock();
        return !life || !life->alive;
    });
}

void UiSystem::AddCanvas(Canvas* c) {
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> UiSystem::RootCanvases() {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    std::vector<std::pair<Canvas*, std::vector<int>>> roots;
    for (auto& r : canvases_) {
        Canvas* c = r.get();
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        roots.emplace_back(c, HierarchyKey(c->gameObject()));
    }
    std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) {
        if (a.first->sortingOrder != b.first->sortingOrder)
            return a.first->sortingOrder < b.first->sortingOrder;
        return a.second < b.second;
    });
    std::vector<Canvas*> out;
    for (auto& [c, key] : roots)
        out.push_back(c);
    return out;
}

} // namespace engine
