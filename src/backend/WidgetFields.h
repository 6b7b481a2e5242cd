#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Component;
}

namespace Tovra::Framework::Managers {

// Reads and sets a widget's state through its registered settings, so a panel can drive whatever
// text, toggle or button component its scene gives it: "text" (a text's content), "isOn" (a toggle),
// "interactable" (a button or any control). A component without the setting is left alone (false,
// or nothing read).
struct WidgetFields {
    static bool SetText(engine::Component* widget, const std::string& text);
    static std::optional<std::string> GetText(const engine::Component* widget);
    static bool AppendText(engine::Component* widget, const std::string& text);
    static bool SetBool(engine::Component* widget, std::string_view setting, bool value);
    static std::optional<bool> GetBool(const engine::Component* widget, std::string_view setting);
};

} // namespace Tovra::Framework::Managers
