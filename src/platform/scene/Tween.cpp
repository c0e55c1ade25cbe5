/*
 * Moves a progress factor between 0 and 1 and applies the eased value to the object. Step uses up
 * the delay, advances the factor and settles it by style; Sample then bends it by the curve and
 * calls the subclass's Apply. PlayForward and PlayReverse set the direction and delay but keep the
 * factor, so a tween can turn round midway.
 */
#include "platform/scene/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UIPanel.h"
#include "platform/scene/UIWidget.h"

namespace platform {

// The argument only picks the overload. The table is static, so the returned span stays valid.
std::span<const std::pair<TweenStyle, const char*>> EnumNames(TweenStyle) {
    static constexpr std::pair<TweenStyle, const char*> names[] = {
        {TweenStyle::Once, "once"}, {TweenStyle::Loop, "loop"}, {TweenStyle::PingPong, "pingpong"}};
    return names;
}

std::span<const std::pair<TweenCurve, const char*>> EnumNames(TweenCurve) {
    static constexpr std::pair<TweenCurve, const char*> names[] = {
        {TweenCurve::Linear, "linear"},
        {TweenCurve::EaseIn, "ease_in"},
        {TweenCurve::EaseOut, "ease_out"},
        {TweenCurve::EaseInOut, "ease_in_out"}};
    return names;
}

ESCAPE_REGISTER_COMPONENT(Tween, Component) {
    type.Field("duration", &Tween::duration);
    type.Field("delay", &Tween::delay);
    type.Field("style", &Tween::style);
    type.Field("curve", &Tween::curve);
    type.Field("ignore_time_scale", &Tween::ignore_time_scale);
    type.Field("play_on_start", &Tween::play_on_start);
    type.Field("on_finished", &Tween::on_finished);
    type.Method("PlayForward", &Tween::PlayForward);
    type.Method("PlayReverse", &Tween::PlayReverse);
    type.Method("ResetToBeginning", &Tween::ResetToBeginning);
}

void Tween::Awake() {
    // A tween placed in a scene plays only when asked to (or when it is marked to play at once).
    enabled = play_on_start;
    delay_left_ = delay;
}

void Tween::Start() {}

void Tween::PlayForward() {
    direction_ = 1;
    delay_left_ = delay;
    enabled = true;
}

// Runs down from the current factor, so a Once tween still at 0 finishes on its first step after
// the delay.
void Tween::PlayReverse() {
    direction_ = -1;
    delay_left_ = delay;
    enabled = true;
}

// Goes to the end that the current direction starts from: 0 forward, 1 in reverse. `enabled` stays
// as it was.
void Tween::ResetToBeginning() {
    factor_ = direction_ > 0 ? 0.f : 1.f;
    delay_left_ = delay;
    Sample(static_cast<float>(factor_));
}

// Leaves factor_ alone, so the next Step goes on from its own progress. At 0.25 the four curves
// give 0.25, 0.0625, 0.4375 and 0.15625.
void Tween::Sample(float factor) {
    float t = std::clamp(factor, 0.f, 1.f);
    switch (curve) {
        case TweenCurve::Linear:
            break;
        case TweenCurve::EaseIn:
            t = t * t;
            break;
        case TweenCurve::EaseOut:
            t = 1 - (1 - t) * (1 - t);
            break;
        case TweenCurve::EaseInOut:
            t = t * t * (3 - 2 * t);
            break;
    }
    Apply(t);
}

void Tween::Step(double game_delta, double real_delta) {
    float dt = static_cast<float>(ignore_time_scale ? real_delta : game_delta);
    if (delay_left_ > 0) {
        delay_left_ -= dt;
        if (delay_left_ > 0) return;
        // The part of the frame beyond the delay counts as motion: with 0.01 s left and a frame of
        // 0.03 s, 0.02 s is played.
        dt = -delay_left_;
        delay_left_ = 0;
    }
    // Without a positive duration one step covers the whole range, which also avoids dividing by
    // zero.
    double step = duration > 0 ? static_cast<double>(dt) / duration : 1.0;
    factor_ += step * direction_;
    // Frame times summed in floating point land a hair short of the end.
    if (factor_ > 1 - 1e-6 && factor_ < 1) factor_ = direction_ > 0 ? 1 : factor_;
    // Each snap works only towards the end being approached, so a run that has just left the other
    // end isn't pulled back.
    if (factor_ < 1e-6 && factor_ > 0) factor_ = direction_ < 0 ? 0 : factor_;
    bool finished = false;
    switch (style) {
        case TweenStyle::Once:
            if (factor_ >= 1 || factor_ <= 0) {
                factor_ = std::clamp(factor_, 0.0, 1.0);
                finished = true;
            }
            break;
        case TweenStyle::Loop:
            // Keeps the fraction, so the overshoot carries into the next lap: 1.3 becomes 0.3.
            if (factor_ > 1) factor_ -= std::floor(factor_);
            // The same wrap in reverse: -0.3 and -1.3 both become 0.7.
            if (factor_ < 0) factor_ += 1 + std::floor(-factor_);
            break;
        case TweenStyle::PingPong:
            if (factor_ > 1) {
                // The overshoot is reflected, so no time is lost at the turn: 1.2 becomes 0.8, now
                // moving down.
                factor_ = 2 - factor_;
                direction_ = -1;
            } else if (factor_ < 0) {
                factor_ = -factor_;
                direction_ = 1;
            }
            break;
    }
    Sample(static_cast<float>(factor_));
    if (finished) {
        // Disabled before the handlers run, so one that calls PlayForward or PlayReverse starts a
        // run that stays enabled.
        enabled = false;
        on_finished.Invoke();
    }
}

ESCAPE_REGISTER_COMPONENT(TweenAlpha, Tween) {
    type.Field("from", &TweenAlpha::from);
    type.Field("to", &TweenAlpha::to);
}

// Drives only the first component found, in the order widget, panel, sprite; an object with none
// of them is left unchanged.
void TweenAlpha::Apply(float t) {
    float a = Lerp(from, to, t);
    GameObject* o = game_object();
    if (auto* w = o->GetComponent<UIWidget>())
        w->SetAlpha(a);
    else if (auto* p = o->GetComponent<UIPanel>())
        p->alpha = a;
    else if (auto* s = o->GetComponent<SpriteRenderer>())
        s->color.a = a;
}

ESCAPE_REGISTER_COMPONENT(TweenColor, Tween) {
    type.Field("from", &TweenColor::from);
    type.Field("to", &TweenColor::to);
}

// Replaces the whole colour, alpha included, so on a sprite that also has a TweenAlpha the tween
// applied last decides the alpha.
void TweenColor::Apply(float t) {
    Color c = Color::Lerp(from, to, t);
    GameObject* o = game_object();
    if (auto* w = o->GetComponent<UIWidget>())
        w->color = c;
    else if (auto* s = o->GetComponent<SpriteRenderer>())
        s->color = c;
}

ESCAPE_REGISTER_COMPONENT(TweenPosition, Tween) {
    type.Field("from", &TweenPosition::from);
    type.Field("to", &TweenPosition::to);
}

void TweenPosition::Apply(float t) {
    game_object()->SetLocalPosition(Lerp(from, to, t));
}

ESCAPE_REGISTER_COMPONENT(TweenRotation, Tween) {
    type.Field("from", &TweenRotation::from);
    type.Field("to", &TweenRotation::to);
}

void TweenRotation::Apply(float t) {
    game_object()->SetLocalRotation(Lerp(from, to, t));
}

ESCAPE_REGISTER_COMPONENT(TweenScale, Tween) {
    type.Field("from", &TweenScale::from);
    type.Field("to", &TweenScale::to);
}

void TweenScale::Apply(float t) {
    game_object()->SetLocalScale(Lerp(from, to, t));
}

}  // namespace platform
