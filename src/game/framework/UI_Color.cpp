/*
 * Runs a sprite's colour tween from its original colour to `change_color` or back, both directions
 * sharing Run. Init must come first: it finds the components and stores the original colour.
 */
#include "game/framework/UI_Color.h"

namespace game {

using platform::Routine;

ESCAPE_REGISTER_COMPONENT(UI_Color, platform::Component) {
    type.Field("obj", &UI_Color::obj);
    type.Field("change_color", &UI_Color::change_color);
    type.Method("Init", &UI_Color::Init);
    type.Method("ColorChange", &UI_Color::ColorChange);
    type.Method("ColorReturn", &UI_Color::ColorReturn);
}

void UI_Color::Init() {
    if (!obj) return;
    sprite = obj->GetComponent<platform::UISprite>();
    tween = obj->GetComponent<platform::TweenColor>();
    col2d = obj->GetComponent<platform::BoxCollider2D>();
    // Calling Init while the sprite is tinted would make the tint the colour ColorReturn goes back
    // to.
    if (sprite) origin_color = sprite->color;
}

Routine UI_Color::Run(platform::Color from, platform::Color to, float time) {
    if (col2d) col2d->enabled = true;
    if (tween) {
        tween->from = from;
        tween->to = to;
        tween->duration = time;
        tween->ResetToBeginning();
        tween->PlayForward();
    }
    // Without a tween the wait still runs, so the collider stays on for `time`.
    co_await platform::WaitSeconds(time);
    if (col2d) col2d->enabled = false;
}

Routine UI_Color::ColorChange(float time) {
    co_await Run(origin_color, change_color, time);
}

Routine UI_Color::ColorReturn(float time) {
    co_await Run(change_color, origin_color, time);
}

}  // namespace game
