#pragma once

#include <functional>

namespace engine {
class Component;
}

namespace Tovra::Framework {

// What the lesson screens ask of the on-screen keyboard. The keyboard binds these when it exists;
// until then (and in scenes without one) every call does nothing.
struct KeyboardHooks {
    // Hands the keyboard to an input field (a panel's first field when the panel shows).
    static inline std::function<void(engine::Component* field)> show;
    static inline std::function<void()> hide;
    static inline std::function<void()> enableEnter;
    static inline std::function<void()> disableEnter;

    static void Show(engine::Component* field) {
        if (show) show(field);
    }
    static void Hide() {
        if (hide) hide();
    }
    static void EnableEnter() {
        if (enableEnter) enableEnter();
    }
    static void DisableEnter() {
        if (disableEnter) disableEnter();
    }
    static void Reset() {
        show = nullptr;
        hide = nullptr;
        enableEnter = nullptr;
        disableEnter = nullptr;
    }
};

} // namespace Tovra::Framework
