/*
 * Turns taps on code-entry keys into timed routines: a key's picture vanishes briefly, and only
 * after that wait does the code or the check reach the pad. KeyPadHandlers starts the routines on
 * the stage controller; the press and check routines get their own copy of the key list but share
 * the key objects. A wrong code runs WrongEntry, which ends in the pad's reset and a text. Dial
 * pads use DelayedCheck, which holds just the handle of the pending check.
 */
#include "game/stages/PadRoutines.h"

#include <algorithm>

#include "game/framework/BtnManager.h"
#include "game/framework/GameManager.h"
#include "game/stages/DialPad.h"
#include "game/stages/KeyPad.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/services/AudioKit.h"

namespace game {

using platform::GameObject;
using platform::Routine;
using platform::WaitSeconds;

// Codes and list positions part ways after the digits: code 100 maps to index 10 and 101 to index
// 11, while code 10 matches nothing. With an 11-key list, code 101 gives index 11, fails the size
// test and returns nullptr.
GameObject* KeyPadKeys::KeyFor(const std::vector<GameObject*>& keys, int code) {
    size_t index;
    if (code >= 0 && code < static_cast<int>(DIGITS))
        index = static_cast<size_t>(code);
    else if (code == KeyPad::CHECK_KEY)
        index = CHECK_INDEX;
    else if (code == KeyPad::RESET_KEY)
        index = RESET_INDEX;
    else
        return nullptr;
    return index < keys.size() ? keys[index] : nullptr;
}

std::vector<GameObject*> KeyPadKeys::DigitKeys(const std::vector<GameObject*>& keys) {
    return {keys.begin(),
            keys.begin() + static_cast<std::ptrdiff_t>(std::min(DIGITS, keys.size()))};
}

void PadRoutines::SetKeyCollider(GameObject* key, bool enabled) {
    if (!key) return;
    if (auto* c = key->GetComponent<platform::BoxCollider>()) c->enabled = enabled;
}

void PadRoutines::SetKeySprite(GameObject* key, bool enabled) {
    if (!key) return;
    if (auto* s = key->GetComponent<platform::SpriteRenderer>()) s->enabled = enabled;
}

void PadRoutines::LockToolbars(BtnManager* btn, bool locked) {
    if (!btn) return;
    btn->top_limiter = locked;
    btn->bottom_limiter = locked;
}

Routine PadRoutines::PressKey(std::vector<GameObject*> keys, GameObject* key, const char* sound) {
    if (sound) platform::Engine::Instance().Audio().Play(sound);
    // All colliders go off before the wait and come back after it, so the caller resumes with the
    // keys free again. A null `key` still gets the sound, the lock and the wait.
    for (GameObject* k : keys) SetKeyCollider(k, false);
    SetKeySprite(key, false);
    co_await WaitSeconds(PRESS_SECONDS);
    SetKeySprite(key, true);
    for (GameObject* k : keys) SetKeyCollider(k, true);
}

Routine PadRoutines::CheckKey(GameObject* check_key, const char* sound) {
    if (sound) platform::Engine::Instance().Audio().Play(sound);
    SetKeyCollider(check_key, false);
    SetKeySprite(check_key, false);
    co_await WaitSeconds(PRESS_SECONDS);
    SetKeySprite(check_key, true);
    SetKeyCollider(check_key, true);
}

Routine PadRoutines::KeyPadPress(std::vector<GameObject*> keys, int code, KeyPad* pad,
                                 const char* sound, std::function<void()> before_entry) {
    // Looked up before the move below gives the list away. A code without a key yields nullptr
    // here, yet still reaches the pad after the wait.
    GameObject* key = KeyPadKeys::KeyFor(keys, code);
    co_await PressKey(std::move(keys), key, sound);
    if (before_entry) before_entry();
    if (pad) pad->TenkeyInput(code);
}

Routine PadRoutines::KeyPadCheck(std::vector<GameObject*> keys, KeyPad* pad, const char* sound) {
    co_await CheckKey(KeyPadKeys::KeyFor(keys, KeyPad::CHECK_KEY), sound);
    if (pad) pad->TenkeyCheck();
}

Routine PadRoutines::WrongEntry(GameManager* gm, std::function<void()> reset) {
    gm->EventMode(true);
    co_await WaitSeconds(WRONG_ENTRY_SECONDS);
    gm->EventMode(false);
    if (reset) reset();
    gm->TextShow("Common_01", 4);
}

void KeyPadHandlers::Press(int code) {
    owner_.StartRoutine(PadRoutines::KeyPadPress(keys_, code, pad_(), sound_, before_entry_),
                        "InputEvent");
}

void KeyPadHandlers::Check() {
    owner_.StartRoutine(PadRoutines::KeyPadCheck(keys_, pad_(), sound_), "CheckEvent");
}

void KeyPadHandlers::WrongEntry() {
    // Called after the one-second hold, so the pad is read at that moment and not when the routine
    // starts; this object must still exist then.
    auto reset = [this] {
        if (on_wrong_) on_wrong_();
        if (KeyPad* pad = pad_()) pad->TenkeyReset();
    };
    owner_.StartRoutine(PadRoutines::WrongEntry(&owner_, reset), "FaildEvent");
}

// Taps at 0.0, 0.3 and 0.4 seconds give a single check at 0.9, because each call drops the earlier
// wait before starting its own.
void DelayedCheck::Restart(platform::Component& owner, DialPad* pad) {
    owner.StopRoutine(handle_);
    handle_ = owner.StartRoutine(CheckInvoke(pad), "CheckInvoke");
}

Routine DelayedCheck::CheckInvoke(DialPad* pad) {
    co_await WaitSeconds(PadRoutines::CHECK_DELAY_SECONDS);
    if (pad) pad->ToggleCheck();
}

}  // namespace game
