// The dial pad: a row of elements (dials, switches, tiles) that each cycle through `input_max`
// states when tapped; the entry is the elements' states in order ("103"). It knows nothing of its
// stage: the stage forwards taps (ToggleInput) and binds `clear` and `faild` to its handlers.
// The four stage pads (St01_Input, St04_Input, St06_Input, St07_Input_01) differ only in their
// answer (one text or a list), whether a rotation takes all three angles or only the view
// axis, and whether the pad plays its own key sound.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

enum class DialPadMode { Sprite = 0, Color = 1, Position = 2, Rotation = 3 };
std::span<const std::pair<DialPadMode, const char*>> EnumNames(DialPadMode);

class DialPad : public platform::Component {
public:
    using Mode = DialPadMode;
    static constexpr int CHECK_KEY = 100;
    static constexpr int RESET_KEY = 101;

    Mode mode = Mode::Sprite;
    std::vector<platform::GameObject*> input_objs;
    std::vector<platform::Vec3> change_transform;
    std::vector<platform::Color> change_color;
    std::vector<int> input_num;
    int input_max = 10;
    bool autocheck = false;
    bool clear_flg = false;
    platform::Event clear;
    platform::Event faild;

    void Start() override;
    void ToggleInput(int num);
    void ToggleElement(int num);
    void ToggleCheck();
    void TenkeyReset();
    std::string EntryText() const;

    // The fields and methods every member of the family binds from its scene.
    template <class T>
    static void ReflectCommon(platform::TypeBuilder<T>& type);

protected:
    virtual bool Accepts(const std::string& entry) const = 0;
    virtual bool ViewAxisOnly() const { return false; }
    virtual const char* KeySound() const { return nullptr; }

private:
    void Show(size_t element, int state);
};

// One accepted entry.
class St01_Input : public DialPad {
    ESCAPE_COMPONENT(St01_Input)
public:
    std::string answer_text;

protected:
    bool Accepts(const std::string& entry) const override { return entry == answer_text; }
};

class St04_Input : public DialPad {
    ESCAPE_COMPONENT(St04_Input)
public:
    std::string answer_text;

protected:
    bool Accepts(const std::string& entry) const override { return entry == answer_text; }
};

// A list of accepted entries, rotations about the view axis only, its own key sound.
class St06_Input : public DialPad {
    ESCAPE_COMPONENT(St06_Input)
public:
    std::vector<std::string> answer_text;

protected:
    bool Accepts(const std::string& entry) const override;
    bool ViewAxisOnly() const override { return true; }
    const char* KeySound() const override { return "input_03"; }
};

class St07_Input_01 : public DialPad {
    ESCAPE_COMPONENT(St07_Input_01)
public:
    std::vector<std::string> answer_text;

protected:
    bool Accepts(const std::string& entry) const override;
    bool ViewAxisOnly() const override { return true; }
};

}  // namespace game
