#include "app/DialoguePrinter.h"

#include <ostream>

#include "game/framework/DialogueProbe.h"
#include "game/framework/GameManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Text.h"

namespace app {

void DialoguePrinter::AfterFrame(platform::Engine& engine) {
    std::string shown = game::CurrentDialogue(engine);
    if (shown.empty()) {
        candidate_.clear();
        printed_.clear();
        return;
    }
    game::GameManager* gm = game::GameManager::Instance();
    bool complete = gm && gm->ui && gm->ui->text && gm->ui->text->text_completed;
    if (!complete) {
        candidate_.clear();
        return;
    }
    // The same full line on two frames in a row: the writing has really ended.
    if (shown == candidate_ && shown != printed_) {
        std::string text = shown;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "          ");  // sub-lines under the first
        out_ << "dialogue: " << text << "\n" << std::flush;
        printed_ = shown;
    }
    candidate_ = shown;
}

}  // namespace app
