// The dialogue operations of the stage controller, on top of the dialogue label (UI_Text) and
// the speaker pictures (UI_Character).
#include "game/framework/GameManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Log.h"

namespace game {

using platform::Routine;

const TextEvent* GameManager::FindTextEvent(const std::string& text_name) const {
    for (const TextEvent* e : stage_text)
        if (e && e->event_name == text_name) return e;
    return nullptr;
}

void GameManager::TextShow(std::string text_name, int text_num) {
    started_line_ = {};
    text_at_end_ = false;
    text_pointer = text_num == -1 ? 0 : text_num;
    if (ui && ui->tool) {
        SetActive(ui->tool->bottom.text_frame, true);
        SetActive(ui->tool->bottom.chara_frame, true);
        ui->tool->ChangeBtnAction("tap");
    }
    if (up_screen) SetActive(up_screen->blocker, true);
    const TextEvent* event = FindTextEvent(text_name);
    if (!event) {
        platform::Log::Warn("no text event '" + text_name + "' in this scene");
        return;
    }
    temp_text_deta = event;
    StartRoutine(TextRun(event, text_pointer, "scroll"), "TextRun");
}

Routine GameManager::TextRun(const TextEvent* text_event, int text_num, std::string mode) {
    UI_Text* text = ui ? ui->text : nullptr;
    if (!text_event || !text) co_return;
    if (text_num < 0 || static_cast<size_t>(text_num) >= text_event->parameters.size()) {
        platform::Log::Warn("text event '" + text_event->event_name + "' has no line " +
                            std::to_string(text_num));
        co_return;
    }
    // A newer line (a skip, the next line, another event) takes over from this run: what this
    // one would do after its writing belongs to that one.
    const uint64_t serial = ++text_run_serial_;
    text_at_end_ = false;
    const TextParameter& line = text_event->parameters[text_num];
    if (mode == "scroll") RecordLine(line);
    // A passage must end with an End line; one that runs off the event ends at its last line.
    const size_t next = static_cast<size_t>(text_num) + 1;
    const bool endmode = next >= text_event->parameters.size() ||
                         text_event->parameters[next].character == SelectCharacter::End;

    TextCharacter(line.character, line.situation);
    text->now_event = text_event;
    platform::UILabel* label = text->text_labels;
    if (label) {
        label->color = line.text_color;
        if (ui->chara) {
            platform::Color speaker = ui->chara->GetCharacterColor(line.character);
            if (!SameColor(speaker, platform::Color{1, 1, 1, 1})) label->color = speaker;
        }
    }
    if (!line.face.empty() && ui->chara) ui->chara->CharacterFace(line.character, line.face);
    if (item) item->ItemBtnActive(endmode);
    if (label) {
        if (line.text_position == 2)
            label->alignment = platform::TextAlign::Right;
        else if (line.text_position == 1)
            label->alignment = platform::TextAlign::Center;
        else if (line.text_position == 0)
            label->alignment = platform::TextAlign::Left;
    }
    if (mode == "scroll")
        co_await text->TextScrollShow(label, text_event, text_num);
    else if (mode == "skip")
        text->TextSkipShow(label, text_event, text_num);
    if (serial != text_run_serial_) co_return;
    if (endmode) {
        // The tap button stays: its next press ends the text (EndText), and the back button
        // comes only where a close-up is left to leave.
        if (up_screen) SetActive(up_screen->blocker, false);
        text_at_end_ = true;
    }
}

void GameManager::TextChange() {
    started_line_ = {};
    text_at_end_ = false;
    UI_Text* text = ui ? ui->text : nullptr;
    if (!text || !text->now_event) return;
    const TextEvent* event = text->now_event;
    if (text->text_completed) {
        MarkRead(event, text_pointer);
        text_pointer += 1;
        if (text_pointer >= 0 && static_cast<size_t>(text_pointer) < event->parameters.size()) {
            const TextParameter& line = event->parameters[text_pointer];
            started_line_ = {event, text_pointer, line.character, line.gimmic};
        }
        StartRoutine(TextRun(event, text_pointer, "scroll"), "TextRun");
    } else {
        StartRoutine(TextRun(event, text_pointer, "skip"), "TextRun");
    }
}

void GameManager::TextClose() {
    // A text on its last line closed by a tap in the close-up (a lid opened, a page turned)
    // leaves the back button in the tap button's place, as its end does: the tap button would
    // have nothing left to read, and the close-up no other way out.
    const bool closed_at_end = text_at_end_;
    started_line_ = {};
    text_at_end_ = false;
    temp_text_deta = nullptr;
    text_pointer = 0;
    if (ui && ui->tool) {
        SetActive(ui->tool->bottom.text_frame, false);
        SetActive(ui->tool->bottom.chara_frame, false);
        platform::GameObject* tap = ui->tool->action.btn_tap;
        if (closed_at_end && tap && tap->ActiveSelf()) ui->tool->ChangeBtnAction("back");
    }
    if (ui && ui->text) ui->text->now_event = nullptr;
    if (ui && ui->chara) ui->chara->CharacterHide("all");
}

void GameManager::CommonText(std::string obj_name) {
    if (obj_name == "TextUp")
        UpscreenClose();
    else
        TextClose();
}

void GameManager::TextCharacter(SelectCharacter select_chara, SelectSituation select_situ) {
    UI_Character* chara = ui ? ui->chara : nullptr;
    if (!chara) return;
    if (chara->name_labels) chara->name_labels->SetText(chara->CharacterName(select_chara));
    switch (select_situ) {
        case SelectSituation::None:
            chara->CharacterShow(select_chara, "None");
            break;
        case SelectSituation::Single_Left:
            chara->CharacterHide("all");
            chara->CharacterShow(select_chara, "Left");
            break;
        case SelectSituation::Single_Right:
            chara->CharacterHide("all");
            chara->CharacterShow(select_chara, "Right");
            break;
        case SelectSituation::Single_Center:
            chara->CharacterHide("all");
            chara->CharacterShow(select_chara, "Center");
            break;
        case SelectSituation::Multi_Left:
            chara->CharacterHide("left");
            chara->CharacterShow(select_chara, "Left");
            break;
        case SelectSituation::Multi_Right:
            chara->CharacterHide("right");
            chara->CharacterShow(select_chara, "Right");
            break;
        case SelectSituation::Multi_Center:
            chara->CharacterHide("center");
            chara->CharacterShow(select_chara, "Center");
            break;
        case SelectSituation::TextOnly:
            chara->CharacterHide("all");
            chara->CharacterShow(select_chara, "TextOnly");
            break;
    }
}

}  // namespace game
