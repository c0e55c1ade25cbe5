// A text-entry field on the UI layer. A tap on its object's 2D collider gives it the focus (the
// button's rule: pressed and released over it, and only while `is_enabled`); from then on the
// engine's TextInput hands it what is typed. Committed text is inserted at the caret; the input
// method's composition is shown at the caret, underlined, until it is committed or cancelled,
// and takes no part in `text` until then. Backspace and Delete remove a character before or
// after the caret, Left, Right, Home and End move it, a paste inserts the clipboard's text, and
// Return or Escape ends the editing. Line breaks and other control characters are never taken
// in; at most `max_length` characters are kept.
//
// It draws through the widgets it is given: `label` shows the text (as typed: its markup is
// switched off), `placeholder` shows while the field is empty and nothing is composed, `caret`
// and `composition_line` are thin sprites that it places over the label while it has the focus.
// Both must be children of the label's object, which must be left aligned.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/TextInput.h"

namespace platform {

class UILabel;
class UIWidget;

class UIInput : public Component, public TextInputTarget {
    ESCAPE_COMPONENT(UIInput)
public:
    std::string text;
    UILabel* label = nullptr;
    GameObject* placeholder = nullptr;
    UIWidget* caret = nullptr;
    UIWidget* composition_line = nullptr;
    int max_length = 200;  // characters (code points)
    bool is_enabled = true;
    Event on_change;  // after every change of `text` by the player
    Event on_submit;  // Return ended the editing

    ~UIInput() override;

    // Replaces the text (the caret goes to its end); on_change is not called.
    void SetText(std::string t);
    const std::string& Composition() const { return composition_; }
    // The caret as a byte offset into `text`.
    size_t CaretOffset() const { return caret_; }
    bool IsFocused() const { return focused_; }
    void Focus();
    void Blur();
    // What the label shows: the text with the composition at the caret.
    std::string DisplayText() const;

    void OnTextEdit(const TextEditEvent& event) override;
    void OnFocusChanged(bool focused) override;
    GameObject* FocusObject() const override { return game_object(); }
    Rect CaretRect() const override;

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(const PointerEvent&) override;

private:
    void Insert(const std::string& utf8);
    void Changed();
    void Refresh();
    // Where a byte offset of the displayed text lies in the label's local space: the x of the
    // caret there and the centre y of its line.
    Vec2 LabelPoint(size_t display_offset) const;

    std::string composition_;
    size_t composition_cursor_ = 0;  // bytes into composition_
    size_t caret_ = 0;               // bytes into text
    bool focused_ = false;
};

}  // namespace platform
