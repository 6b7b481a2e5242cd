#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Image;
}

// The piggy-bank avatar: its accessories start hidden (the scene shows them again) and take the
// colours the user chose, stored under "Cerdo.ColorAccesorio0", "Cerdo.ColorAccesorio1", ...
class Pig : public engine::Component {
public:
    static constexpr const char* kColorKeyPrefix = "Cerdo.ColorAccesorio";
    static const std::array<engine::Color, 9> colors;

    std::vector<engine::Ref<engine::Image>> accessories;
    std::vector<bool> activeAccessories;
    // The last accessory marked active; -1 when none is.
    int currentAccessoryIndex = -1;

    // Hides the accessory; `state` is not used (showing is the scene's business).
    void SetAccessoryActive(int accessoryIndex, bool state);
    void SetAccessoryColor(int accessoryIndex, int colorIndex);
    // Colours the current accessory.
    void SetAccessoryColor(int colorIndex);
    // The colour of the table; white for an index outside it.
    static engine::Color GetColor(int index);

    void Start() override;
    static void Register(engine::TypeBuilder<Pig>& t);

private:
    // The colour buttons' click actions carry the colour index as text.
    void SetAccessoryColorAction(const std::string& colorIndex);
    engine::Image* Accessory(int index) const;
};
