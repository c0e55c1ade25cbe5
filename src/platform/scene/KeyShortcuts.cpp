#include "platform/scene/KeyShortcuts.h"

#include <array>

#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/UIButton.h"

namespace platform {

namespace {

using namespace std::string_view_literals;

constexpr std::array MOVE_LEFT{"BtnMoveLeft"sv};
constexpr std::array MOVE_RIGHT{"BtnMoveRight"sv};
constexpr std::array MOVE_CENTER{"BtnMoveCenter"sv};
// The bottom-right action button: the tap button while text is shown, else the back button
// that takes its place (the opening's way on, a close-up's way out).
constexpr std::array TAP{"BtnTap"sv, "BtnBack"sv};
// The overlays first: an ad video's close button and the in-house ad page's, whose button has
// no name of its own and is given by its path from the page.
constexpr std::array BACK{"BtnAdClose"sv, "JishaAdsView/bg/Button"sv, "BtnBack"sv,
                          "BtnClose"sv,   "BtnMenuClose"sv,           "BtnHintMenuClose"sv};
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

// A name, or a path whose first part is found by name wherever it lies.
GameObject* FindShown(const Engine& engine, std::string_view name_or_path) {
    auto slash = name_or_path.find('/');
    if (slash == std::string_view::npos) return engine.Find(name_or_path, true);
    GameObject* first = engine.Find(name_or_path.substr(0, slash), true);
    GameObject* obj = first ? first->FindPath(name_or_path.substr(slash + 1)) : nullptr;
    return obj && obj->ActiveInHierarchy() ? obj : nullptr;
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
        GameObject* obj = FindShown(engine, name);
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
