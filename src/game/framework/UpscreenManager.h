// The close-up controller: the close-up views of a stage are the children of this manager's
// object (those of the shared world under its child "Common"). A close-up is shown by moving it
// from its parking position to the viewing position in front of the close-up camera (the
// manager's own x and y), and back. The open close-ups form a stack of names; the last is shown.
//
// The manager parks the close-ups itself when it is created, before UpscreenSet records the
// parking positions that closing restores: close-up i (in the order UpscreenSet collects them)
// goes to world (parking.x + i * parking_step, parking.y), out of view, keeping its depth. So a
// scene writes no position for a close-up; their depth is the manager object's (z -5 in front
// of the locations' blocker), and the close-up blocker sits in front of them.
//
// The veil (`dim`, a child of the manager that is not a close-up) lies behind the close-ups
// over the whole screen while one is shown, so the room round a panel recedes; the close-ups
// of `no_dim` (dialogue over the scene) leave the location in full view.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class UpscreenManager : public platform::Component {
    ESCAPE_COMPONENT(UpscreenManager)
public:
    std::vector<platform::GameObject*> objects;  // every close-up, collected at start
    std::vector<platform::Vec3> positions;       // their parking positions, same index
    std::vector<std::string> up_data;            // the stack of open close-ups by name
    std::string now_up;
    std::string prev_up;
    platform::GameObject* blocker = nullptr;  // lies in front of the close-ups: takes their taps
    platform::GameObject* limiter = nullptr;
    platform::GameObject* dim = nullptr;        // the veil behind an open close-up (scene)
    std::vector<platform::GameObject*> no_dim;  // close-ups shown without the veil (scene)
    platform::Vec2 parking{0, 100};             // world position of the first parked close-up
    float parking_step = 12;                    // along x to the next: wider than any close-up

    // Pictures inside the shared close-ups, switched by the shared gimmicks and stage code.
    // The open/close pairs hold the open picture at 0 and the closed one at 1.
    std::vector<platform::GameObject*> sc01_drawer_open;
    std::vector<platform::GameObject*> sc01_box_open;
    std::vector<platform::GameObject*> sc01_gear;
    std::vector<platform::GameObject*> sc01_lever;
    std::vector<platform::GameObject*> sc01_sketchbook;
    std::vector<platform::GameObject*> sc01_page;
    std::vector<platform::GameObject*> sc01_left_open;
    std::vector<platform::GameObject*> sc01_right_open;
    std::vector<platform::GameObject*> sc01_toolbox_open;
    platform::GameObject* sc01_box_unlock = nullptr;
    platform::GameObject* sc01_box_unlock2 = nullptr;
    std::vector<platform::GameObject*> sc03_drawer_open;
    std::vector<platform::GameObject*> sc03_pull_open;
    platform::GameObject* sc03_lens = nullptr;
    std::vector<platform::GameObject*> sc03_box_open;
    std::vector<platform::GameObject*> sc03_button;
    std::vector<platform::GameObject*> sc03_furnace_open;
    platform::GameObject* sc04_chain = nullptr;
    platform::GameObject* sc05_hole = nullptr;

    void Awake() override { Park(); }
    // Moves every close-up to its place in the parking row.
    void Park();
    void InitUpscreen();
    void UpscreenSet();
    void Show(std::string upscreen_name);
    void Change(std::string upscreen_name);
    void Back();
    void Close();
    void UpscreenEnable(const std::string& screen_name);
    void UpscreenDisable(const std::string& screen_name);
    // The collected close-up of that name, or nullptr.
    platform::GameObject* FindUpscreen(const std::string& screen_name) const;

private:
    // The close-ups in the order UpscreenSet collects them.
    std::vector<platform::GameObject*> CloseUps() const;
    // The veil shown exactly while a close-up that takes it is on screen.
    void UpdateDim();
};

}  // namespace game
