/*
 * Walks from the active GameManager through its UI to the dialogue label, giving up with an empty
 * string at the first missing link or hidden object.
 */
#include "game/framework/DialogueProbe.h"

#include "game/framework/GameManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "platform/scene/Engine.h"

namespace game {

std::string CurrentDialogue(platform::Engine& /*engine*/) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->ui || !gm->ui->text || !gm->ui->text->text_labels) return {};
    platform::UILabel* label = gm->ui->text->text_labels;
    if (!label->game_object()->ActiveInHierarchy()) return {};
    // Without a toolbar or a text frame, the label's own visibility decides.
    if (gm->ui->tool) {
        platform::GameObject* frame = gm->ui->tool->bottom.text_frame;
        if (frame && !frame->ActiveInHierarchy()) return {};
    }
    return label->PlainText();
}

}  // namespace game
