#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;
class World;
class Canvas;

// Per-world bookkeeping of the UI toolkit: the hooks that run the event system (input phase) and the
// layout (layout phase), the laid-out size of every element, the enabled canvases. Worlds come and
// go (tests make one each); the state follows World::Current() and starts afresh for a new world.
class UiSystem {
public:
    // What the layout knows about one element.
    struct Node {
        std::weak_ptr<LifeToken> life;
        Vector2 size;      // laid-out size, canvas units
        Vector2 lastLocal; // the local position the layout wrote, to tell when code moved the transform
        bool known = false;
    };

    // Installs the hooks on the current world if they are not there yet; cheap to call often.
    static void EnsureInstalled();
    // The state of the current world (installing the hooks on first use).
    static UiSystem& Get();

    // The renderer's logical size, which the canvases scale to (1280x800 until told otherwise).
    static Vector2 ScreenSize();
    static void SetScreenSize(Vector2 logical);

    Node& NodeOf(const SceneObject* obj);
    const Node* FindNode(const SceneObject* obj) const;

    // Root canvases in drawing order: sorting order, then hierarchy order.
    std::vector<Canvas*> RootCanvases();
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);

    // The event system's pointer state for this world (owned here so it dies with the world).
    std::shared_ptr<void> pointerState;

private:
    std::unordered_map<const SceneObject*, Node> nodes_;
    std::vector<Ref<Canvas>> canvases_;
    std::uint64_t sweptFrame_ = 0;

    friend class UiLayout;
    void SweepNodes();
};

} // namespace engine
