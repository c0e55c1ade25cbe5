// The stage side of the code-entry pads, shared by the stages that drive one: the pressed look
// of a key, the check key, the wrong-entry routine of the keypads and the delayed check of the
// dial pads without a check key. Each stage names its pad, keys and sounds; what its clear
// handler does stays in the stage.
//
// The routines are started by the stage controller (they die with its scene) and touch only
// the objects handed to them.
//
// A keypad's key list (KeyPadKeys) holds the ten digit keys first, the key at index d entering
// the digit d, so that InputAction01(d) both finds its key and sends its digit; the check key
// follows them at index 10 and a reset key, where a pad has one, at 11. Every digit can be
// entered, and the check key's pressed look is its own.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {
class Component;
class GameObject;
}  // namespace platform

namespace game {

class GameManager;
class BtnManager;
class DialPad;
class KeyPad;

// Where a keypad's keys stand in the stage's list of them.
struct KeyPadKeys {
    static constexpr size_t DIGITS = 10;
    static constexpr size_t CHECK_INDEX = 10;
    static constexpr size_t RESET_INDEX = 11;

    // The key that sends `code` (a digit 0-9, the check code 100 or the reset code 101), or
    // nullptr when the list has no key there.
    static platform::GameObject* KeyFor(const std::vector<platform::GameObject*>& keys, int code);
    // The ten digit keys (those the list has).
    static std::vector<platform::GameObject*> DigitKeys(
        const std::vector<platform::GameObject*>& keys);
};

class PadRoutines {
public:
    // Seconds a pressed key stays hidden.
    static constexpr double PRESS_SECONDS = 0.1;
    // Seconds the wrong-entry routine holds the screen before the pad is reset.
    static constexpr double WRONG_ENTRY_SECONDS = 1.0;
    // Seconds after the last tap before a delayed-check dial pad is judged.
    static constexpr double CHECK_DELAY_SECONDS = 0.5;

    // The pressed look: plays `sound`, locks every key of `keys`, hides the picture of `key`,
    // waits PRESS_SECONDS, then shows it and frees every key again. The caller then passes the
    // key on to its pad.
    static platform::Routine PressKey(std::vector<platform::GameObject*> keys,
                                      platform::GameObject* key, const char* sound);
    // The check key: the pressed look on that key alone.
    static platform::Routine CheckKey(platform::GameObject* check_key, const char* sound);
    // A keypad key (InputEvent): the pressed look on the key of `code` in the pad's list
    // `keys`, then `before_entry` (a stage's own step, such as the last stage's lamps), then
    // the code to the pad.
    static platform::Routine KeyPadPress(std::vector<platform::GameObject*> keys, int code,
                                         KeyPad* pad, const char* sound,
                                         std::function<void()> before_entry = {});
    // The keypad's check key (CheckEvent): the pressed look on the list's check key alone, then
    // the pad's check.
    static platform::Routine KeyPadCheck(std::vector<platform::GameObject*> keys, KeyPad* pad,
                                         const char* sound);
    // A wrong code: input blocked (event mode) for WRONG_ENTRY_SECONDS, then `reset` and line 4
    // of "Common_01".
    static platform::Routine WrongEntry(GameManager* gm, std::function<void()> reset);
    // Both toolbar groups locked (true) or freed (false).
    static void LockToolbars(BtnManager* btn, bool locked);
    static void SetKeyCollider(platform::GameObject* key, bool enabled);
    static void SetKeySprite(platform::GameObject* key, bool enabled);
};

// A stage's keypad handlers, each a one-line call of one of these, which starts the routine
// named after it on the stage's controller:
//
//   void InputAction01(int num) { keypad.Press(num); }  // InputEvent
//   void InputCheck01() { keypad.Check(); }             // CheckEvent
//   void InputFaild01() { keypad.WrongEntry(); }        // FaildEvent
//   ...
//   KeyPadHandlers keypad{*this, st02_input_btns, st02_input, "input_01"};  // after the fields
//
// The key list and the pad are read from the controller's fields at each call, since the scene
// binds them after the controller is made; the pad's class must be complete there (KeyPad.h).
// What the pad's clear opens stays the stage's own (InputClear01).
class KeyPadHandlers {
public:
    // `before_entry`: a stage's own step between a key's pressed look and its code reaching the
    // pad (the last stage's lamps); `on_wrong`: one on a wrong code just before the pad's reset
    // (putting them out).
    template <class Pad>
    KeyPadHandlers(GameManager& owner, const std::vector<platform::GameObject*>& keys,
                   Pad* const& pad, const char* sound, std::function<void()> before_entry = {},
                   std::function<void()> on_wrong = {})
        : owner_(owner),
          keys_(keys),
          pad_([&pad]() -> KeyPad* { return pad; }),
          sound_(sound),
          before_entry_(std::move(before_entry)),
          on_wrong_(std::move(on_wrong)) {}

    // InputEvent: the pressed look on the key of `code`, the stage's step, the code to the pad.
    void Press(int code);
    // CheckEvent: the pressed look on the check key, then the pad's check.
    void Check();
    // FaildEvent: PadRoutines::WrongEntry, its reset the stage's step and the pad's reset.
    void WrongEntry();

private:
    GameManager& owner_;
    const std::vector<platform::GameObject*>& keys_;
    std::function<KeyPad*()> pad_;
    const char* sound_;
    std::function<void()> before_entry_;
    std::function<void()> on_wrong_;
};

// The pending check of a dial pad judged CHECK_DELAY_SECONDS after the last tap: every tap
// restarts it, so a burst of taps gives one check.
class DelayedCheck {
public:
    // Stops the pending check, if any, and starts a new one on `owner` for `pad`.
    void Restart(platform::Component& owner, DialPad* pad);
    bool Pending() const { return handle_.IsRunning(); }

private:
    static platform::Routine CheckInvoke(DialPad* pad);
    platform::RoutineHandle handle_;
};

}  // namespace game
