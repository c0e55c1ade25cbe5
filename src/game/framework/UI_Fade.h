// A fade cover or bar: the alpha tween of a UI widget, whose 2D collider (when the object has
// one) takes taps while the cover is fading in or opaque.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Tween.h"

namespace game {

class UI_Fade : public platform::Component {
    ESCAPE_COMPONENT(UI_Fade)
public:
    platform::TweenAlpha* tween = nullptr;

    // Takes alpha `alpha` at once (within the frame).
    void Init(float alpha);
    // From `alpha` to opaque over `duration`; the collider takes taps from the first frame.
    platform::Routine FadeIn(float duration, float alpha);
    // From `alpha` to transparent over `duration`; the collider frees taps only at the end.
    platform::Routine FadeOut(float duration, float alpha);

private:
    void Run(float from, float to, float duration);
    void SetCollider(bool enabled);
};

}  // namespace game
