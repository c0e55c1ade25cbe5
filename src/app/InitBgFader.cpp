/*
 * Works on a widget in the object's hierarchy or, if there is none, on a sprite renderer, looked
 * up again each frame. With neither, the countdown still runs and destroys the object.
 */
#include "app/InitBgFader.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UIWidget.h"

namespace app {

ESCAPE_REGISTER_COMPONENT(InitBgFader, platform::Component) {}

namespace {
platform::Color* CoverColor(platform::GameObject* obj) {
    if (auto* widget = obj->GetComponentInChildren<platform::UIWidget>()) return &widget->color;
    if (auto* sprite = obj->GetComponentInChildren<platform::SpriteRenderer>())
        return &sprite->color;
    return nullptr;
}
}  // namespace

void InitBgFader::Start() {
    if (platform::Color* c = CoverColor(game_object())) {
        color_ = *c;
        alpha = c->a;
    }
}

void InitBgFader::Update() {
    if (platform::Color* c = CoverColor(game_object())) {
        platform::Color shown = color_;
        shown.a = alpha;
        *c = shown;
    }
    ++frames;
    // Lowered after drawing, so the first frame shows the starting alpha; near the end 0.01 is
    // drawn, then drops to -0.02 and ends the fade.
    alpha -= FADE_STEP;
    if (alpha <= 0) {
        enabled = false;
        platform::GameObject::Destroy(game_object());
    }
}

}  // namespace app
