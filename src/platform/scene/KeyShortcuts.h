// Keyboard shortcuts of the desktop: a key presses an on-screen button through the button's own
// click handlers, so the button's limiters and locks apply exactly as to a tap. Which keys a
// button takes is scene data (UIButton keys=[Escape, BackSpace]), so the engine knows no button
// by name. Of the buttons that take the key and that a tap could press now (shown, enabled and
// not covered by anything in front of them), the one with the lowest key_order is pressed, and
// among equals the first in scene order (the loaded scenes, then the persistent one).
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace platform {

class Engine;
class GameObject;

// The keys the backends report (Input::PushKey), by the names they report them with.
enum class Key { Left, Right, Up, Down, Space, Return, Escape, BackSpace, M, H, S, L, Tab };
std::span<const std::pair<Key, const char*>> EnumNames(Key);
std::optional<Key> KeyFromName(std::string_view name);

class KeyShortcuts {
public:
    // The button object the key would press now, or nullptr.
    static GameObject* Target(const Engine& engine, std::string_view key);
    // Clicks that button; returns its object, or nullptr when none takes the key. Call on the
    // main thread between frames.
    static GameObject* Press(Engine& engine, std::string_view key);
};

}  // namespace platform
