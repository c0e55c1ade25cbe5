// A scroll view: its content (the first child) can be dragged vertically within `max_offset`;
// ResetPosition() puts the content back where it started.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

namespace platform {

class UIScrollView : public Component {
    ESCAPE_COMPONENT(UIScrollView)
public:
    float max_offset = 0;  // how far the content may move up, in UI pixels

    void Awake() override;
    void ResetPosition();
    void ScrollBy(float dy);

private:
    GameObject* Content() const;
    Vec3 start_{};
};

}  // namespace platform
