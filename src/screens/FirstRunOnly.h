#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Tovra::Framework {

// Keeps its object (a first-run tour) for the first run of the app on this device: once Finish has
// been called, the object switches itself off as soon as it wakes in any later run. The mark lives
// in the stored settings under `storedKey` as "1". `afterTour` (the screen's own narration, say)
// comes on when the tour ends, or from the start in a later run, so the two never talk at once.
class FirstRunOnly : public engine::Component {
public:
    std::string storedKey = "TourDone";
    engine::Ref<engine::SceneObject> afterTour;

    // Marks the tour as seen and switches its object off.
    void Finish();
    bool alreadySeen() const;

    static void Register(engine::TypeBuilder<FirstRunOnly>& t);

protected:
    void Awake() override;
};

} // namespace Tovra::Framework
