// A colour flash of a UI sprite: its colour tween runs to `change_color` and back, and its 2D
// collider takes taps only while a change runs.
#pragma once

#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Tween.h"
#include "platform/scene/UISprite.h"

namespace game {

class UI_Color : public platform::Component {
    ESCAPE_COMPONENT(UI_Color)
public:
    platform::GameObject* obj = nullptr;
    platform::Color change_color{1, 1, 1, 1};
    platform::UISprite* sprite = nullptr;
    platform::TweenColor* tween = nullptr;
    platform::BoxCollider2D* col2d = nullptr;

    void Init();
    platform::Routine ColorChange(float time);
    platform::Routine ColorReturn(float time);

private:
    platform::Routine Run(platform::Color from, platform::Color to, float time);
    platform::Color origin_color{1, 1, 1, 1};
};

}  // namespace game
