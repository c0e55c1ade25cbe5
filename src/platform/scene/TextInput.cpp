/*
 * Queues text edits as they come and hands them to the one focused target in that order. The push
 * calls only append; nothing reaches a target until Dispatch, which first takes the focus from an
 * object that is gone, destroyed or inactive.
 */
#include "platform/scene/TextInput.h"

#include "platform/scene/GameObject.h"

namespace platform {

void TextInput::PushCommit(std::string utf8) {
    pending_.push_back({TextEditEvent::Kind::Commit, std::move(utf8), 0, EditKey::Return});
}

void TextInput::PushComposition(std::string utf8, int cursor) {
    pending_.push_back(
        {TextEditEvent::Kind::Composition, std::move(utf8), cursor, EditKey::Return});
}

void TextInput::PushKey(EditKey key) {
    pending_.push_back({TextEditEvent::Kind::Key, {}, 0, key});
}

void TextInput::PushPaste(std::string utf8) {
    pending_.push_back({TextEditEvent::Kind::Paste, std::move(utf8), 0, EditKey::Return});
}

std::optional<Rect> TextInput::CaretRect() const {
    if (!focus_) return std::nullopt;
    return focus_->CaretRect();
}

void TextInput::Focus(TextInputTarget* target) {
    if (target == focus_) return;
    // The focus is cleared before the old target hears of it, so a Blur made from its
    // OnFocusChanged returns at once.
    if (TextInputTarget* was = focus_) {
        focus_ = nullptr;
        was->OnFocusChanged(false);
    }
    focus_ = target;
    if (focus_) focus_->OnFocusChanged(true);
}

void TextInput::Blur(TextInputTarget* target) {
    if (!target || target != focus_) return;
    focus_ = nullptr;
    // What was typed for the old field must not reach the next one.
    pending_.clear();
    target->OnFocusChanged(false);
}

void TextInput::PointerPressed(GameObject* under) {
    if (focus_ && under != focus_->FocusObject()) Blur(focus_);
}

void TextInput::Dispatch() {
    if (focus_) {
        GameObject* obj = focus_->FocusObject();
        if (!obj || obj->IsDestroyed() || !obj->ActiveInHierarchy()) Blur(focus_);
    }
    // Moved out first, so edits pushed by a handler wait for the next Dispatch and don't disturb
    // this loop.
    auto events = std::move(pending_);
    pending_.clear();
    for (const TextEditEvent& e : events) {
        // A handler may give up the focus, and the rest of the batch is then dropped.
        if (!focus_) break;
        focus_->OnTextEdit(e);
    }
}

}  // namespace platform
