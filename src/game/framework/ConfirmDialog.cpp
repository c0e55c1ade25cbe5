/*
 * Show builds a dialog from the prefab, fills its labels and stores the two actions; First and
 * Second both end in Answer, which accepts one answer and ignores later ones. g_shown points at
 * the dialog on screen, and Show, Answer and OnDestroy clear it when that dialog goes, so Shown()
 * does not hand out a destroyed one.
 */
#include "game/framework/ConfirmDialog.h"

#include "game/framework/StageProgress.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/UILabel.h"
#include "platform/services/AudioKit.h"

namespace game {

namespace {
ConfirmDialog* g_shown = nullptr;  // the one question on screen, behind Shown()
}

ESCAPE_REGISTER_COMPONENT(ConfirmDialog, platform::Component) {
    type.Method("First", &ConfirmDialog::First);
    type.Method("Second", &ConfirmDialog::Second);
}

ConfirmDialog* ConfirmDialog::Show(const std::string& question_text, const std::string& first,
                                   std::function<void()> on_first, const std::string& second,
                                   std::function<void()> on_second) {
    // A new question replaces the old one, whose actions are dropped unrun. Clearing g_shown here
    // keeps Shown() at nullptr if the prefab then fails.
    if (g_shown) platform::GameObject::Destroy(g_shown->game_object());
    g_shown = nullptr;
    platform::GameObject* object = platform::Prefab::Create(PREFAB, nullptr);
    ConfirmDialog* dialog = object ? object->GetComponent<ConfirmDialog>() : nullptr;
    if (!dialog) {
        platform::Log::Error("the question '" + question_text + "' cannot be put: the prefab " +
                             PREFAB + " has no ConfirmDialog");
        if (object) platform::GameObject::Destroy(object);
        return nullptr;
    }
    if (dialog->question) dialog->question->SetText(question_text);
    if (dialog->first_label) dialog->first_label->SetText(first);
    if (dialog->second_label) dialog->second_label->SetText(second);
    dialog->on_first_ = std::move(on_first);
    dialog->on_second_ = std::move(on_second);
    g_shown = dialog;
    return dialog;
}

ConfirmDialog* ConfirmDialog::Shown() {
    return g_shown;
}

bool ConfirmDialog::AskBeforeDroppingProgress(const std::string& question_text,
                                              std::function<void()> go_on) {
    if (!StageProgress::ContinuableStage()) return false;
    // The kept stage is dropped before go_on runs, so go_on already finds nothing to continue.
    auto agreed = [go_on = std::move(go_on)] {
        StageProgress::Drop("the player chose to start anew");
        if (go_on) go_on();
    };
    return Show(question_text, "Start anew", agreed, "Cancel") != nullptr;
}

void ConfirmDialog::First() {
    Answer(on_first_);
}

void ConfirmDialog::Second() {
    Answer(on_second_);
}

void ConfirmDialog::Answer(std::function<void()>& action) {
    if (answered_) return;
    answered_ = true;
    GetEngine().Audio().Play("btn_tap");
    // The action is moved to a local because it lives in the dialog being destroyed. g_shown is
    // cleared before it runs, so an action may call Show for a follow-up question.
    std::function<void()> run = std::move(action);
    if (g_shown == this) g_shown = nullptr;
    platform::GameObject::Destroy(game_object());
    if (run) run();
}

void ConfirmDialog::OnDestroy() {
    if (g_shown == this) g_shown = nullptr;
}

}  // namespace game
