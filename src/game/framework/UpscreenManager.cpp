/*
 * Shows close-ups by name, moving them between their recorded places and the viewing position.
 * InitUpscreen must run after Park and while no close-up is in view, because it records wherever
 * the objects stand as the places to return them to. Show, Change, Back and Close then move the
 * objects, update up_data, now_up and prev_up together, and finish with UpdateDim, which reads
 * now_up.
 */
#include "game/framework/UpscreenManager.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace game {

using platform::GameObject;

ESCAPE_REGISTER_COMPONENT(UpscreenManager, platform::Component) {
    type.Field("blocker", &UpscreenManager::blocker);
    type.Field("limiter", &UpscreenManager::limiter);
    type.Field("dim", &UpscreenManager::dim);
    type.Field("no_dim", &UpscreenManager::no_dim);
    type.Field("parking", &UpscreenManager::parking);
    type.Field("parking_step", &UpscreenManager::parking_step);
    type.Field("sc01_drawer_open", &UpscreenManager::sc01_drawer_open);
    type.Field("sc01_box_open", &UpscreenManager::sc01_box_open);
    type.Field("sc01_gear", &UpscreenManager::sc01_gear);
    type.Field("sc01_lever", &UpscreenManager::sc01_lever);
    type.Field("sc01_sketchbook", &UpscreenManager::sc01_sketchbook);
    type.Field("sc01_page", &UpscreenManager::sc01_page);
    type.Field("sc01_left_open", &UpscreenManager::sc01_left_open);
    type.Field("sc01_right_open", &UpscreenManager::sc01_right_open);
    type.Field("sc01_toolbox_open", &UpscreenManager::sc01_toolbox_open);
    type.Field("sc01_box_unlock", &UpscreenManager::sc01_box_unlock);
    type.Field("sc01_box_unlock2", &UpscreenManager::sc01_box_unlock2);
    type.Field("sc03_drawer_open", &UpscreenManager::sc03_drawer_open);
    type.Field("sc03_pull_open", &UpscreenManager::sc03_pull_open);
    type.Field("sc03_lens", &UpscreenManager::sc03_lens);
    type.Field("sc03_box_open", &UpscreenManager::sc03_box_open);
    type.Field("sc03_button", &UpscreenManager::sc03_button);
    type.Field("sc03_furnace_open", &UpscreenManager::sc03_furnace_open);
    type.Field("sc04_chain", &UpscreenManager::sc04_chain);
    type.Field("sc05_hole", &UpscreenManager::sc05_hole);
}

void UpscreenManager::InitUpscreen() {
    now_up.clear();
    prev_up.clear();
    up_data.clear();
    UpscreenSet();
    UpdateDim();
}

// The children of "Common" are inserted where "Common" itself stands among the siblings. The other
// helpers are left out by name, but the veil by pointer, so it may have any name.
std::vector<GameObject*> UpscreenManager::CloseUps() const {
    std::vector<GameObject*> out;
    for (auto& child : game_object()->Children()) {
        const std::string& name = child->Name();
        if (name == "Common") {
            for (auto& shared : child->Children()) out.push_back(shared.get());
        } else if (name != "Blocker" && name != "Limiter" && name != "Up Camera" &&
                   child.get() != dim) {
            out.push_back(child.get());
        }
    }
    return out;
}

void UpscreenManager::Park() {
    // The index sets the place in the row: with the default parking {0, 100} and step 12, the
    // third close-up goes to x 24, y 100.
    std::vector<GameObject*> views = CloseUps();
    for (size_t i = 0; i < views.size(); ++i)
        views[i]->SetWorldPosition({parking.x + static_cast<float>(i) * parking_step, parking.y,
                                    views[i]->WorldPosition().z});
}

void UpscreenManager::UpscreenSet() {
    // Both lists are rebuilt in one pass because UpscreenDisable pairs them by index; a change to
    // one has to be made to the other.
    objects = CloseUps();
    positions.clear();
    for (GameObject* obj : objects) positions.push_back(obj->WorldPosition());
}

GameObject* UpscreenManager::FindUpscreen(const std::string& screen_name) const {
    // The first match wins, here and in UpscreenDisable, so close-ups need distinct names to be
    // reachable.
    for (GameObject* obj : objects)
        if (obj && obj->Name() == screen_name) return obj;
    return nullptr;
}

void UpscreenManager::UpscreenEnable(const std::string& screen_name) {
    GameObject* obj = FindUpscreen(screen_name);
    if (!obj) return;
    platform::Vec3 view = game_object()->LocalPosition();
    obj->SetWorldPosition({view.x, view.y, obj->WorldPosition().z});
}

void UpscreenManager::UpscreenDisable(const std::string& screen_name) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] && objects[i]->Name() == screen_name) {
            objects[i]->SetWorldPosition(positions[i]);
            return;
        }
}

void UpscreenManager::UpdateDim() {
    if (!dim) return;
    // A name that matches no close-up shows nothing, and so no veil either.
    GameObject* shown = now_up.empty() ? nullptr : FindUpscreen(now_up);
    bool veiled = shown && std::find(no_dim.begin(), no_dim.end(), shown) == no_dim.end();
    dim->SetActive(veiled);
}

void UpscreenManager::Show(std::string upscreen_name) {
    if (now_up.empty()) {
        UpscreenEnable(upscreen_name);
        up_data.push_back(upscreen_name);
    } else {
        // Parking comes before showing, so showing the name that is already open leaves it in
        // view; the reverse order would park it again.
        UpscreenDisable(now_up);
        UpscreenEnable(upscreen_name);
        up_data.push_back(upscreen_name);
        // Taken before now_up is overwritten. After Show("A") and Show("B") the stack is A, B with
        // prev_up A.
        prev_up = now_up;
    }
    now_up = upscreen_name;
    UpdateDim();
}

// Replaces the top of the stack instead of adding to it, and leaves prev_up alone: with A, B open,
// Change("C") gives A, C, and Back still returns to A.
void UpscreenManager::Change(std::string upscreen_name) {
    UpscreenDisable(now_up);
    UpscreenEnable(upscreen_name);
    if (up_data.empty())
        up_data.push_back(upscreen_name);
    else
        up_data.back() = upscreen_name;
    now_up = upscreen_name;
    UpdateDim();
}

void UpscreenManager::Back() {
    UpscreenDisable(now_up);
    UpscreenEnable(prev_up);
    if (!up_data.empty()) up_data.pop_back();
    now_up = prev_up;
    // The new prev_up is the entry below the new top. From A, B, C the pop leaves A, B, so now_up
    // is B and prev_up A; with fewer than two names left there is nothing further to go back to.
    prev_up = up_data.size() >= 2 ? up_data[up_data.size() - 2] : std::string();
    UpdateDim();
}

void UpscreenManager::Close() {
    // Parking the current close-up is enough, since those below it were parked when another was
    // shown over them.
    UpscreenDisable(now_up);
    up_data.clear();
    now_up.clear();
    prev_up.clear();
    UpdateDim();
}

}  // namespace game
