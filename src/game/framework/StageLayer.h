// A stage's own objects placed into the shared world. The shared locations and close-ups come
// from one fragment that every stage scene includes, so a stage cannot write its objects into
// those nodes; it writes them under a layer node that follows a node of the fragment instead:
//
//   node St01_Cabin { StageLayer target=@World/Location1   node St01_Pen pos=(...) { ... } }
//
// The layer keeps its world position on the target's, so its objects move with the location
// or close-up they belong to. With follow_active, every direct child of the layer is shown
// exactly while the target is shown (objects inside an open drawer); stage code then switches
// the objects below those children. A layer whose target is the close-up controller's object
// holds stage close-ups: the controller collects the layer's children with its own.
//
// The layer follows in the early update and the update of every frame; stage scenes list their
// layers before the controller's node so that a tap is tested against the positions of the
// frame it lands in.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class StageLayer : public platform::Component {
    ESCAPE_COMPONENT(StageLayer)
public:
    platform::GameObject* target = nullptr;
    bool follow_active = false;

    void Awake() override { Follow(); }
    void EarlyUpdate() override { Follow(); }
    void Update() override { Follow(); }
    void Follow();
};

}  // namespace game
