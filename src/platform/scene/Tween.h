// Tweens: a value of the object moving from `from` to `to` over `duration` seconds (after
// `delay`), forward or in reverse, once, looping or ping-ponging. A tween plays while it is
// enabled; at the end of a single run it disables itself and invokes on_finished. Tweens are
// stepped after the routines of the frame. from/to may be changed at any time; the next step
// uses them.
//
// TweenAlpha drives the alpha of the object's widget (or panel, or world sprite), TweenColor
// its colour, TweenPosition/Rotation/Scale its local transform.
#pragma once

#include <span>
#include <utility>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

enum class TweenStyle { Once, Loop, PingPong };
enum class TweenCurve { Linear, EaseIn, EaseOut, EaseInOut };
std::span<const std::pair<TweenStyle, const char*>> EnumNames(TweenStyle);
std::span<const std::pair<TweenCurve, const char*>> EnumNames(TweenCurve);

class Tween : public Component {
    ESCAPE_COMPONENT(Tween)
public:
    float duration = 1;
    float delay = 0;
    TweenStyle style = TweenStyle::Once;
    TweenCurve curve = TweenCurve::Linear;
    bool ignore_time_scale = false;
    bool play_on_start = false;
    Event on_finished;

    void Awake() override;
    void Start() override;
    void PlayForward();
    void PlayReverse();
    // Back to the start of the forward direction, applied at once; does not start playing.
    void ResetToBeginning();
    // Applies the value at `factor` (0..1) at once.
    void Sample(float factor);
    bool IsPlaying() const { return enabled; }
    float Factor() const { return static_cast<float>(factor_); }
    // Advances by the frame's time (called by the engine's tween step).
    void Step(double game_delta, double real_delta);

protected:
    virtual void Apply(float t) = 0;  // t after the curve, 0..1

private:
    double factor_ = 0;  // double: a float sum of 1/60 s steps falls short of 1
    float delay_left_ = 0;
    int direction_ = 1;
};

class TweenAlpha : public Tween {
    ESCAPE_COMPONENT(TweenAlpha)
public:
    float from = 1, to = 1;

protected:
    void Apply(float t) override;
};

class TweenColor : public Tween {
    ESCAPE_COMPONENT(TweenColor)
public:
    Color from{1, 1, 1, 1}, to{1, 1, 1, 1};

protected:
    void Apply(float t) override;
};

class TweenPosition : public Tween {
    ESCAPE_COMPONENT(TweenPosition)
public:
    Vec3 from{}, to{};

protected:
    void Apply(float t) override;
};

class TweenRotation : public Tween {
    ESCAPE_COMPONENT(TweenRotation)
public:
    Vec3 from{}, to{};

protected:
    void Apply(float t) override;
};

class TweenScale : public Tween {
    ESCAPE_COMPONENT(TweenScale)
public:
    Vec3 from{1, 1, 1}, to{1, 1, 1};

protected:
    void Apply(float t) override;
};

}  // namespace platform
