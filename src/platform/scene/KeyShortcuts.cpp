#include "platform/scene/KeyShortcuts.h"

#include <algorithm>
#include <climits>

#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Replay.h"
#include "platform/scene/UIButton.h"

namespace platform {

std::span<const std::pair<Key, const char*>> EnumNames(Key) {
    static constexpr std::pair<Key, const char*> names[] = {
        {Key::Left, "Left"},     {Key::Right, "Right"},
        {Key::Up, "Up"},         {Key::Down, "Down"},
        {Key::Space, "Space"},   {Key::Return, "Return"},
        {Key::Escape, "Escape"}, {Key::BackSpace, "BackSpace"},
        {Key::M, "M"},           {Key::H, "H"},
        {Key::S, "S"},           {Key::L, "L"},
        {Key::Tab, "Tab"},
    };
    return names;
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (auto& [key, key_name] : EnumNames(Key{}))
        if (name == key_name) return key;
    return std::nullopt;
}

namespace {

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

GameObject* KeyShortcuts::Target(const Engine& engine, std::string_view key_name) {
    auto key = KeyFromName(key_name);
    if (!key) return nullptr;
    GameObject* best = nullptr;
    int best_order = INT_MAX;
    engine.ForEachObject([&](GameObject& obj) {
        auto* button = obj.GetComponent<UIButton>();
        if (!button || button->key_order >= best_order) return;
        if (std::find(button->keys.begin(), button->keys.end(), *key) == button->keys.end()) return;
        if (!button->enabled || !button->is_enabled || !obj.ActiveInHierarchy()) return;
        if (!ReachableByTap(engine, obj)) return;
        best = &obj;
        best_order = button->key_order;
    });
    return best;
}

GameObject* KeyShortcuts::Press(Engine& engine, std::string_view key) {
    // While a run is played back, its own keys are the only ones.
    if (engine.Replays().OwnsInput()) return nullptr;
    GameObject* obj = Target(engine, key);
    if (obj) obj->GetComponent<UIButton>()->Click();
    return obj;
}

}  // namespace platform
