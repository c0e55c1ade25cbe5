// The keypad: keys that append one digit each to the entry, and display slots that fill up as
// digits are entered. A slot shows the picture the scene gave it or, where the pad names a
// picture for each digit (`digit_sprites`, ten names for 0 to 9), the digit entered there, so the
// player can see what was typed before checking. Key 100 checks, 101 resets. The four stage keypads
// (St02_Input, St03_Input, St05_Input, St07_Input_02) differ only in their answer: one text, or a
// list for the last stage.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class KeyPad : public platform::Component {
public:
    static constexpr int CHECK_KEY = 100;
    static constexpr int RESET_KEY = 101;

    std::vector<platform::GameObject*> display_num;
    std::vector<std::string> digit_sprites;  // empty, or the pictures of the digits 0 to 9
    std::string input_text;
    int input_cnt = 0;
    int input_max = 4;
    bool autocheck = false;
    platform::Event clear;
    platform::Event faild;

    void TenkeyInput(int num);
    void TenkeyCheck();
    void TenkeyReset();
    void NumberDisplay();

    template <class T>
    static void ReflectCommon(platform::TypeBuilder<T>& type);

protected:
    virtual bool Accepts(const std::string& entry) const = 0;

private:
    static void ShowSlot(platform::GameObject* slot, bool shown, const std::string& sprite = {});
};

class St02_Input : public KeyPad {
    ESCAPE_COMPONENT(St02_Input)
public:
    std::string answer_text;

protected:
    bool Accepts(const std::string& entry) const override { return entry == answer_text; }
};

class St03_Input : public KeyPad {
    ESCAPE_COMPONENT(St03_Input)
public:
    std::string answer_text;

protected:
    bool Accepts(const std::string& entry) const override { return entry == answer_text; }
};

class St05_Input : public KeyPad {
    ESCAPE_COMPONENT(St05_Input)
public:
    std::string answer_text;

protected:
    bool Accepts(const std::string& entry) const override { return entry == answer_text; }
};

class St07_Input_02 : public KeyPad {
    ESCAPE_COMPONENT(St07_Input_02)
public:
    std::vector<std::string> answer_text;

protected:
    bool Accepts(const std::string& entry) const override;
};

}  // namespace game
