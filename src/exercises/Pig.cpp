/*
 * Paints the accessory images of the avatar from a fixed table of nine colours. Start hides the
 * accessories, settles which one is current and then replays the stored colour indexes. Later
 * changes arrive with an explicit accessory index, or as message text that is parsed and aimed at
 * the current accessory. These paths meet in the two-index SetAccessoryColor, which checks both
 * numbers, so its callers can pass theirs on unchecked. Nothing here writes the stored choice; the
 * class only reads it.
 */
#include "exercises/Pig.h"

#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

#include <charconv>
#include <stdexcept>

TOVRA_REGISTER_TYPE(Pig, "Pig");

// The position in this table is what the user's data holds, so moving or removing an entry changes
// the colours already chosen; new ones belong at the end.
const std::array<engine::Color, 9> Pig::colors = {{
    {1, 0.5f, 0.2f, 1},
    {1, 0.867f, 0.208f, 1},
    {1, 0.553f, 0.212f, 1},
    {1, 0, 0, 1},
    {1, 0.208f, 0.592f, 1},
    {0.616f, 0.208f, 1, 1},
    {0.22f, 0.208f, 1, 1},
    {0.204f, 0.992f, 1, 1},
    {0.208f, 1, 0.216f, 1},
}};

void Pig::Register(engine::TypeBuilder<Pig>& t) {
    t.Base<engine::Component>();
    t.Setting("accessories", &Pig::accessories);
    t.Setting("activeAccessories", &Pig::activeAccessories);
    t.Message("SetAccessoryColor", &Pig::SetAccessoryColorAction);
}

// Null for an index outside the list. This is how a current index of -1 turns colouring into a
// no-op instead of a bad access.
engine::Image* Pig::Accessory(int index) const {
    if (index < 0 || index >= static_cast<int>(accessories.size())) return nullptr;
    return accessories[static_cast<std::size_t>(index)].get();
}

void Pig::Start() {
    for (int i = 0; i < static_cast<int>(accessories.size()); ++i)
        SetAccessoryActive(i, false);
    currentAccessoryIndex = -1;
    // The loop does not stop at the first hit, so the highest marked index wins: {true, false,
    // true} gives 2.
    for (int i = 0; i < static_cast<int>(activeAccessories.size()); ++i)
        if (activeAccessories[static_cast<std::size_t>(i)]) currentAccessoryIndex = i;
    for (int i = 0; i < static_cast<int>(accessories.size()); ++i) {
        const std::string key = kColorKeyPrefix + std::to_string(i);
        // Without a stored choice the image keeps the colour it already has.
        if (!UserDataManager::ContainsKey(key)) continue;
        int colorIndex = 0;
        // A throwing read leaves colorIndex at 0, and catching it inside the loop lets the
        // remaining accessories still get their colours.
        try {
            colorIndex = UserDataManager::GetIntForKey(key, 0);
        } catch (const std::exception&) {
            engine::Log::Warning("Pig: the stored colour \"" + key +
                                 "\" is no number; the first colour is used");
        }
        SetAccessoryColor(i, colorIndex);
    }
}

void Pig::SetAccessoryActive(int accessoryIndex, bool) {
    if (auto* image = Accessory(accessoryIndex)) image->gameObject()->SetActive(false);
}

void Pig::SetAccessoryColor(int accessoryIndex, int colorIndex) {
    auto* image = Accessory(accessoryIndex);
    if (!image) return;
    if (colorIndex < 0 || colorIndex >= static_cast<int>(colors.size())) {
        // The index comes from the user's stored data, which may hold anything.
        engine::Log::Warning("Pig: colour " + std::to_string(colorIndex) + " is not one of the " +
                             std::to_string(colors.size()) + " colours; accessory " +
                             std::to_string(accessoryIndex) + " keeps its colour");
        return;
    }
    image->color = colors[static_cast<std::size_t>(colorIndex)];
}

void Pig::SetAccessoryColor(int colorIndex) {
    SetAccessoryColor(currentAccessoryIndex, colorIndex);
}

void Pig::SetAccessoryColorAction(const std::string& colorIndex) {
    int index = 0;
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end is checked too: "3" gives 3, while "3a" stops at the "a" and is refused. Empty text
    // fails through ec.
    auto [end, ec] = std::from_chars(colorIndex.data(), colorIndex.data() + colorIndex.size(), index);
    if (ec != std::errc() || end != colorIndex.data() + colorIndex.size()) {
        engine::Log::Warning("Pig: the colour button sends \"" + colorIndex +
                             "\", which is no colour number");
        return;
    }
    SetAccessoryColor(index);
}

engine::Color Pig::GetColor(int index) {
    if (index < 0 || index >= static_cast<int>(colors.size())) return {1, 1, 1, 1};
    return colors[static_cast<std::size_t>(index)];
}
