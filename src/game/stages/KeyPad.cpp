/*
 * Collects typed digits into input_text, lights one display slot per digit and compares the text
 * with the answer. input_cnt grows with each accepted digit and decides both how many slots are
 * lit and when the entry is full. TenkeyReset puts text, count and slots back together, so they
 * must be changed together elsewhere too.
 */
#include "game/stages/KeyPad.h"

#include <algorithm>

#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UISprite.h"

namespace game {

template <class T>
void KeyPad::ReflectCommon(platform::TypeBuilder<T>& type) {
    type.Field("display_num", &T::display_num)
        .SpriteField("digit_sprites", &T::digit_sprites)
        .Field("answer_text", &T::answer_text)
        .Field("input_max", &T::input_max)
        .Field("autocheck", &T::autocheck)
        .Field("clear", &T::clear)
        .Field("faild", &T::faild);
    type.Method("TenkeyInput", &T::TenkeyInput)
        .Method("TenkeyCheck", &T::TenkeyCheck)
        .Method("TenkeyReset", &T::TenkeyReset);
}

ESCAPE_REGISTER_COMPONENT(St02_Input, platform::Component) {
    KeyPad::ReflectCommon(type);
}
ESCAPE_REGISTER_COMPONENT(St03_Input, platform::Component) {
    KeyPad::ReflectCommon(type);
}
ESCAPE_REGISTER_COMPONENT(St05_Input, platform::Component) {
    KeyPad::ReflectCommon(type);
}
ESCAPE_REGISTER_COMPONENT(St07_Input_02, platform::Component) {
    KeyPad::ReflectCommon(type);
}

bool St07_Input_02::Accepts(const std::string& entry) const {
    return std::find(answer_text.begin(), answer_text.end(), entry) != answer_text.end();
}

void KeyPad::TenkeyInput(int num) {
    if (num == RESET_KEY) {
        TenkeyReset();
        return;
    }
    if (num == CHECK_KEY) {
        TenkeyCheck();
        return;
    }
    // Once input_max digits are in, further ones are dropped until a reset.
    if (input_cnt < input_max) {
        input_text += std::to_string(num);
        ++input_cnt;
        NumberDisplay();
    }
    if (autocheck && input_cnt == input_max) TenkeyCheck();
}

void KeyPad::TenkeyCheck() {
    if (Accepts(input_text)) {
        clear.Invoke();
        return;
    }
    // The reset comes before faild, so its handler finds an empty pad. Without autocheck the wrong
    // entry stays on display until the reset key.
    if (autocheck) TenkeyReset();
    faild.Invoke();
}

void KeyPad::TenkeyReset() {
    input_cnt = 0;
    input_text.clear();
    for (auto* slot : display_num) ShowSlot(slot, false);
}

void KeyPad::NumberDisplay() {
    for (size_t i = 0; i < display_num.size(); ++i) {
        // After "42" slots 0 and 1 are lit, with digit_sprites[4] and digit_sprites[2]; the rest
        // are off.
        const bool shown = static_cast<int>(i) < input_cnt;
        std::string digit;
        // Digit pictures are used only when exactly ten names are bound; otherwise the name stays
        // empty and the slot keeps its own picture.
        if (shown && digit_sprites.size() == 10 && i < input_text.size() && input_text[i] >= '0' &&
            input_text[i] <= '9')
            digit = digit_sprites[static_cast<size_t>(input_text[i] - '0')];
        ShowSlot(display_num[i], shown, digit);
    }
}

void KeyPad::ShowSlot(platform::GameObject* slot, bool shown, const std::string& sprite) {
    if (!slot) return;
    // A slot may be a scene sprite or a UI sprite, so both components are looked up and whichever
    // is present is set.
    if (auto* r = slot->GetComponent<platform::SpriteRenderer>()) {
        r->enabled = shown;
        if (!sprite.empty()) r->sprite = sprite;
    }
    if (auto* u = slot->GetComponent<platform::UISprite>()) {
        u->enabled = shown;
        if (!sprite.empty()) u->sprite = sprite;
    }
}

}  // namespace game
