#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"
#include "messages/Message.h"

#include <string>
#include <vector>

namespace engine {
class Text;
}

// A piggy bank filled up to an amount. Each bill or coin (a draggeable item of `items`, worth the
// same entry of `values`) dropped on it goes in, and the running total shows as money and is kept
// under `totalKey` in the current screen's topic. A piece that would take the total past the goal
// stays out (it goes back to where it was) and `tooMuchSFX` says why; the piece that makes the goal
// sends `goalMessages`, the praise. Pieces that are not among `items` are not money here.
class AmountDropTarget : public OptimizedGameObject, public engine::IDropHandler {
public:
    int goal = 0;
    std::vector<engine::Ref<engine::SceneObject>> items;
    std::vector<int> values;
    engine::Ref<engine::Text> totalLabel;
    std::string totalKey;
    EnhancedAudioClip dropSFX;
    EnhancedAudioClip tooMuchSFX;
    std::vector<Message> goalMessages;

    int total() const { return total_; }

    void OnDrop(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData* e);
    // Silences its sounds: another voice of the screen began.
    void Stop();

    static void Register(engine::TypeBuilder<AmountDropTarget>& t);

protected:
    void Start() override;

private:
    // The value of a piece, or -1 when it is none of the items.
    int ValueOf(const engine::SceneObject* piece) const;
    void ShowTotal();

    int total_ = 0;
};
