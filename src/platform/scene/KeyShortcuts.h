// Keyboard shortcuts of the desktop: a key presses an on-screen button through the button's own
// click handlers, so the button's limiters and locks apply exactly as to a tap. Each key names
// the buttons it may press, in order of preference; the first one that is shown (active in the
// hierarchy) with an enabled button is pressed.
#pragma once

#include <span>
#include <string_view>

namespace platform {

class Engine;
class GameObject;

class KeyShortcuts {
public:
    struct Shortcut {
        std::string_view key;                       // as pushed to Input::PushKey
        std::span<const std::string_view> buttons;  // object names, first preferred
    };

    static std::span<const Shortcut> Table();
    // The buttons of a key (empty for a key without a shortcut).
    static std::span<const std::string_view> ButtonsFor(std::string_view key);
    // Clicks the first pressable button of the key; returns its object, or nullptr when none is
    // shown. Call on the main thread between frames.
    static GameObject* Press(Engine& engine, std::string_view key);
};

}  // namespace platform
