// Typed text for the one text field that has the focus.
//
// The backend feeds in what the platform's text input reports: committed text, the input
// method's composition (the text being composed, shown at the caret until it is committed or
// cancelled), editing keys, and a paste with the clipboard's text. The engine hands the events
// to the focused field in the order they came, each frame right after the pointer (Engine.h's
// frame order); events that arrive while no field has the focus are dropped.
//
// A field takes the focus when it is tapped, and loses it when the pointer is pressed anywhere
// else, when its object is hidden, or when it goes. While a field has the focus the backend
// keeps the platform's text input on (so an input method composes into it, with its candidates
// beside CaretRect()) and sends the keys to the field instead of the keyboard shortcuts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"

namespace platform {

class GameObject;

enum class EditKey { Backspace, Delete, Left, Right, Home, End, Return, Escape };

struct TextEditEvent {
    enum class Kind { Commit, Composition, Key, Paste };
    Kind kind = Kind::Commit;
    std::string text;  // Commit, Composition (empty: the composition ended), Paste
    int cursor = 0;    // Composition: the input method's cursor, in code points into `text`
    EditKey key = EditKey::Return;
};

// What can have the focus (the text-entry field, UIInput).
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void OnTextEdit(const TextEditEvent& event) = 0;
    // Called when the target gains or loses the focus.
    virtual void OnFocusChanged(bool focused) = 0;
    // The object a tap must land on to keep the focus.
    virtual GameObject* FocusObject() const = 0;
    // The caret, in reference-screen pixels.
    virtual Rect CaretRect() const = 0;
};

class TextInput {
public:
    // --- Backend side, between frames
    void PushCommit(std::string utf8);
    void PushComposition(std::string utf8, int cursor);
    void PushKey(EditKey key);
    void PushPaste(std::string utf8);
    // A field has the focus: the platform's text input should be on.
    bool Active() const { return focus_ != nullptr; }
    // The focused field's caret in reference-screen pixels; nothing without a focus.
    std::optional<Rect> CaretRect() const;

    // --- Widget side
    void Focus(TextInputTarget* target);
    // Takes the focus away from `target` if it has it.
    void Blur(TextInputTarget* target);
    TextInputTarget* Focused() const { return focus_; }

    // --- Engine side, once a frame
    // The pointer went down on `under` (nullptr: on nothing): the focus goes unless it went
    // down on the focused field.
    void PointerPressed(GameObject* under);
    // Drops the focus of a field whose object is hidden, then hands the pending events over.
    void Dispatch();
    // The events the next Dispatch hands over (a recording notes their kinds and lengths), and
    // their dropping (a playback keeps the backend's out).
    const std::vector<TextEditEvent>& Pending() const { return pending_; }
    void DropPending() { pending_.clear(); }

private:
    TextInputTarget* focus_ = nullptr;
    std::vector<TextEditEvent> pending_;
};

}  // namespace platform
