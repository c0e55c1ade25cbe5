#include "platform/KeyShortcuts.h"

#include <array>

#include "platform/BoxCollider2D.h"
#include "platform/Engine.h"
#include "platform/UIButton.h"

namespace platform {

namespace {

using namespace std::string_view_literals;

constexpr std::array MOVE_LEFT{"BtnMoveLeft"sv};
constexpr std::array MOVE_RIGHT{"BtnMoveRight"sv};
constexpr std::array MOVE_CENTER{"BtnMoveCenter"sv};
// The bottom-right action button: the tap button while text is shown, else the back button
// that takes its place (the opening's way on, a close-up's way out).
constexpr std::array TAP{"BtnTap"sv, "BtnBack"sv};
constexpr std::array BACK{"BtnBack"sv, "BtnClose"sv, "BtnMenuClose"sv, "BtnHintMenuClose"sv};
constexpr std::array MENU{"BtnMenuShow"sv};
constexpr std::array HINT{"BtnHintMenuShow"sv};

constexpr KeyShortcuts::Shortcut SHORTCUTS[] = {
    {"Left", MOVE_LEFT}, {"Right", MOVE_RIGHT}, {"Down", MOVE_CENTER},
    {"Space", TAP},      {"Return", TAP},       {"Escape", BACK},
    {"BackSpace", BACK}, {"M", MENU},           {"H", HINT},
};

// A key presses only what a tap could: a button whose collider is off, or lies under a panel
// (an open menu over the close-up's back button), is passed over. A button without a collider
// has nothing a tap could aim at, so nothing can lie over it either.
bool ReachableByTap(const Engine& engine, const GameObject& obj) {
    const auto* collider = obj.GetComponent<BoxCollider2D>();
    if (!collider) return true;
    Vec2 centre;
    if (!collider->enabled || !engine.ColliderScreenPoint(obj, centre)) return false;
    return engine.HitTest2D(centre) == &obj;
}

}  // namespace

std::span<const KeyShortcuts::Shortcut> KeyShortcuts::Table() {
    return SHORTCUTS;
}

std::span<const std::string_view> KeyShortcuts::ButtonsFor(std::string_view key) {
    for (const Shortcut& s : SHORTCUTS)
        if (s.key == key) return s.buttons;
    return {};
}

GameObject* KeyShortcuts::Press(Engine& engine, std::string_view key) {
    for (std::string_view name : ButtonsFor(key)) {
        GameObject* obj = engine.Find(name, true);
        if (!obj) continue;
        auto* button = obj->GetComponent<UIButton>();
        if (!button || !button->enabled || !button->is_enabled) continue;
        if (!ReachableByTap(engine, *obj)) continue;
        button->Click();
        return obj;
    }
    return nullptr;
}

}  // namespace platform
