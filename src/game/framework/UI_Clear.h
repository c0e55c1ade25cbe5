// The stage clear panel: its background fades in, then the clear button, which can be pressed
// only once it is fully shown. Also stores the clear and reports it to the server.
#pragma once

#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Tween.h"
#include "platform/scene/UISprite.h"

namespace game {

class UI_Clear : public platform::Component {
    ESCAPE_COMPONENT(UI_Clear)
public:
    platform::GameObject* obj = nullptr;
    platform::UISprite* bases = nullptr;  // background, with an alpha tween
    platform::UISprite* btn_clear =
        nullptr;  // the clear button, with an alpha tween and a 2D collider

    void Init();
    // `time` has no effect: the tweens' own durations apply.
    platform::Routine ClearShow(float time = 0);
    // Fades the clear button out over `time` seconds (-1: a random time between the stored
    // "fade_min" and "fade_max"), then hides the panel.
    platform::Routine ClearHide_A(float time);
    void StageSave();
    platform::Routine ServerSend();

    // The fade time ClearHide_A uses for `time`.
    float HideTime(float time) const;

private:
    platform::TweenAlpha* TweenOf(platform::UISprite* sprite) const;
    void SetButtonCollider(bool enabled);
};

}  // namespace game
