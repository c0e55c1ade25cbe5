// Turns the pointer events of its object into events bound in the scene: press, release, hold
// (every frame while pressed and over the object) and exit (the pointer left while pressed).
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class TapEventTrigger : public platform::Component {
    ESCAPE_COMPONENT(TapEventTrigger)
public:
    platform::Event On_Press;
    platform::Event On_Release;
    platform::Event On_Hold;
    platform::Event On_Exit;

    void OnPointerDown(const platform::PointerEvent&) override;
    void OnPointerUp(const platform::PointerEvent&) override;
    void OnPointerEnter(const platform::PointerEvent&) override { over_ = true; }
    void OnPointerExit(const platform::PointerEvent&) override;
    void Update() override;

private:
    bool state_flg = false;
    bool over_ = false;
};

}  // namespace game
