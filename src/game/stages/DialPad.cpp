/*
 * Steps one element per tap through its states, draws the new state and compares the joined states
 * with the accepted answer. input_num is the shared record: taps change it, Show is handed its
 * values, and EntryText rebuilds the entry from it at each check. Start sizes it to the bound
 * elements, so an element can be tapped only after that call. A match disables the elements'
 * colliders, raises clear and latches clear_flg, which turns later checks away; a mismatch raises
 * faild.
 */
#include "game/stages/DialPad.h"

#include <algorithm>

#include "game/framework/SpriteController.h"
#include "platform/core/Log.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UIWidget.h"
#include "platform/services/AudioKit.h"

namespace game {

using platform::GameObject;

std::span<const std::pair<DialPadMode, const char*>> EnumNames(DialPadMode) {
    static constexpr std::pair<DialPadMode, const char*> names[] = {
        {DialPadMode::Sprite, "Sprite"},
        {DialPadMode::Color, "Color"},
        {DialPadMode::Position, "Position"},
        {DialPadMode::Rotation, "Rotation"}};
    return names;
}

template <class T>
void DialPad::ReflectCommon(platform::TypeBuilder<T>& type) {
    // Bound through the concrete pad type T because answer_text is declared in each pad with its
    // own type, a string or a list. The running state, input_num and clear_flg, is not bound here.
    type.Field("mode", &T::mode)
        .Field("input_objs", &T::input_objs)
        .Field("change_transform", &T::change_transform)
        .Field("change_color", &T::change_color)
        .Field("answer_text", &T::answer_text)
        .Field("input_max", &T::input_max)
        .Field("autocheck", &T::autocheck)
        .Field("clear", &T::clear)
        .Field("faild", &T::faild);
    type.Method("ToggleInput", &T::ToggleInput)
        .Method("ToggleCheck", &T::ToggleCheck)
        .Method("TenkeyReset", &T::TenkeyReset);
}

ESCAPE_REGISTER_COMPONENT(St01_Input, platform::Component) {
    DialPad::ReflectCommon(type);
}
ESCAPE_REGISTER_COMPONENT(St04_Input, platform::Component) {
    DialPad::ReflectCommon(type);
}
ESCAPE_REGISTER_COMPONENT(St06_Input, platform::Component) {
    DialPad::ReflectCommon(type);
}
ESCAPE_REGISTER_COMPONENT(St07_Input_01, platform::Component) {
    DialPad::ReflectCommon(type);
}

bool St06_Input::Accepts(const std::string& entry) const {
    return std::find(answer_text.begin(), answer_text.end(), entry) != answer_text.end();
}

bool St07_Input_01::Accepts(const std::string& entry) const {
    return std::find(answer_text.begin(), answer_text.end(), entry) != answer_text.end();
}

void DialPad::Start() {
    input_num.assign(input_objs.size(), 0);
}

void DialPad::ToggleInput(int num) {
    // Played before the number is sorted out, so the check and reset keys sound as well.
    if (const char* sound = KeySound()) GetEngine().Audio().Play(sound);
    // The two command keys are taken out before the range test, which would otherwise read 100 and
    // 101 as element indices.
    if (num == RESET_KEY) {
        TenkeyReset();
        return;
    }
    if (num == CHECK_KEY) {
        ToggleCheck();
        return;
    }
    if (num < 0 || static_cast<size_t>(num) >= input_num.size()) {
        platform::Log::Warn(TypeName() + ": no element " + std::to_string(num));
        return;
    }
    int& state = input_num[static_cast<size_t>(num)];
    // Steps and wraps: with input_max 3 a dial runs 0, 1, 2, 0. With input_max 1 or less it stays
    // at 0.
    state = state + 1 >= input_max ? 0 : state + 1;
    ToggleElement(num);
    // With autocheck each tap ends in a check, so faild is also raised for the wrong entries
    // passed on the way to the right one.
    if (autocheck) ToggleCheck();
}

void DialPad::ToggleElement(int num) {
    if (num < 0 || static_cast<size_t>(num) >= input_num.size()) return;
    Show(static_cast<size_t>(num), input_num[static_cast<size_t>(num)]);
}

void DialPad::Show(size_t element, int state) {
    // An unbound element is skipped in drawing, yet its state still counts in the entry.
    GameObject* obj = element < input_objs.size() ? input_objs[element] : nullptr;
    if (!obj) return;
    const size_t s = static_cast<size_t>(state);
    switch (mode) {
        case Mode::Sprite:
            if (auto* sc = obj->GetComponent<SpriteController>()) sc->ChangeNum(state);
            break;
        case Mode::Color:
            // A state without a colour in the list keeps the last one. The widget is tried only
            // when the object has no sprite renderer.
            if (s < change_color.size()) {
                if (auto* r = obj->GetComponent<platform::SpriteRenderer>())
                    r->color = change_color[s];
                else if (auto* w = obj->GetComponent<platform::UIWidget>())
                    w->color = change_color[s];
            }
            break;
        case Mode::Position:
            if (s < change_transform.size()) obj->SetLocalPosition(change_transform[s]);
            break;
        case Mode::Rotation:
            if (s < change_transform.size()) {
                platform::Vec3 r = change_transform[s];
                // Keeps the object's present x and y angles and takes just z from the table.
                if (ViewAxisOnly()) r = {obj->LocalRotation().x, obj->LocalRotation().y, r.z};
                obj->SetLocalRotation(r);
            }
            break;
    }
}

std::string DialPad::EntryText() const {
    std::string entry;
    // Joined without separators: states 1, 0, 3 give "103". A state of 10 or more would add two
    // characters.
    for (int n : input_num) entry += std::to_string(n);
    return entry;
}

void DialPad::ToggleCheck() {
    if (clear_flg) return;
    if (Accepts(EntryText())) {
        for (GameObject* obj : input_objs)
            if (obj)
                if (auto* col = obj->GetComponent<platform::BoxCollider>()) col->enabled = false;
        clear.Invoke();
        clear_flg = true;
    } else {
        faild.Invoke();
    }
}

void DialPad::TenkeyReset() {
    // Returns each element to state 0 and redraws it; clear_flg and the colliders are left as they
    // are.
    std::fill(input_num.begin(), input_num.end(), 0);
    for (size_t i = 0; i < input_num.size(); ++i) Show(i, 0);
}

}  // namespace game
