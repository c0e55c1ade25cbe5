// The picture switch shared by UI_SpriteController (UI sprites) and SpriteController (world
// sprites): a list of picture names, and the renderer whose picture is switched among them.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"

namespace game {

template <class Renderer>
class SpriteSwitcher : public platform::Component {
public:
    Renderer* sprite_renderer = nullptr;  // the renderer whose picture is switched (scene)
    std::vector<std::string> sprites;     // the pictures (scene)

    void Awake() override { name = sprites; }

    void Change(std::string sprite_name) {
        for (const auto& n : name) {
            if (n == sprite_name) {
                if (sprite_renderer) sprite_renderer->sprite = n;
                return;
            }
        }
        platform::Log::Info("Error: " + sprite_name + " is not.");
    }
    void ChangeNum(int num) {
        if (num < 0 || static_cast<size_t>(num) >= name.size()) {
            platform::Log::Warn(TypeName() + ".ChangeNum: no picture " + std::to_string(num));
            return;
        }
        if (sprite_renderer) sprite_renderer->sprite = name[static_cast<size_t>(num)];
    }
    std::string GetNowSprite() const {
        return sprite_renderer ? sprite_renderer->sprite : std::string();
    }
    int GetNowSpriteNum() const {
        std::string now = GetNowSprite();
        for (size_t i = 0; i < name.size(); ++i)
            if (name[i] == now) return static_cast<int>(i);
        return -1;
    }

private:
    std::vector<std::string> name;
};

}  // namespace game
