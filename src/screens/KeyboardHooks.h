#pragma once

#include <functional>

namespace Tovra::Framework {

// What the lesson screens ask of the on-screen keyboard. The keyboard binds these when it exists;
// until then (and in scenes without one) every call does nothing.
struct KeyboardHooks {
    static inline std::function<void()> hide;
    static inline std::function<void()> enableEnter;
    static inline std::function<void()> disableEnter;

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
        hide = nullptr;
        enableEnter = nullptr;
        disableEnter = nullptr;
    }
};

} // namespace Tovra::Framework
