// The dialogue label's controller: writes the lines of a text event into the label one
// character at a time, applying the line's tags (colour, wait and gimmick codes), and shows a
// line whole when the player taps while it is being written.
//
// `text_completed` is the hand-over flag between the writing routine and the tap button: false
// while a line is being written, true once it is fully shown (by writing or by a skip).
#pragma once

#include <string>
#include <vector>

#include "game/framework/TextEvent.h"
#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"

namespace game {

class UI_Text : public platform::Component {
    ESCAPE_COMPONENT(UI_Text)
public:
    platform::UILabel* text_labels = nullptr;
    float default_wait = 0.01f;
    bool text_completed = true;
    std::string text_gimmic;                 // gimmick code of the line now shown, empty if none
    const TextEvent* now_event = nullptr;    // the event being shown, nullptr when none
    platform::RoutineHandle scroll_routine;  // the routine writing the current sub-line

    // Writes line `text_num` of `text_event` sub-line by sub-line; ends when the line is fully
    // shown, or at once when a skip or a newer line takes over the label. The event must
    // outlive the routine (events from the loader live for the run).
    platform::Routine TextScrollShow(platform::UILabel* label, const TextEvent* text_event,
                                     int text_num);
    // Shows line `text_num` whole at once (wait codes dropped) and ends any writing in progress.
    void TextSkipShow(platform::UILabel* label, const TextEvent* text_event, int text_num);
    void StopScroll();
    // The line's text with its tags applied; sets `text_gimmic` from its gimmick tags.
    std::string TextRebuild(const TextParameter& param, bool skip);
    // Cuts at each "\n" (dropped); the last piece is the rest, possibly empty.
    static std::vector<std::string> TextLineSplit(const std::string& sprit_text);
    // Writes one sub-line: markup is appended whole, wait codes change the pause per character.
    platform::Routine TextScroll(platform::UILabel* label, std::string scroll_text);

    // The number in a wait code ("[w0.2]" gives 0.2): every character other than digits and
    // "." dropped, read as a decimal; 0 when that does not read.
    static float WaitCodeSeconds(const std::string& markup);

private:
    // Raised by every new line or skip, so a writer that was overtaken stops touching the label.
    uint64_t write_serial_ = 0;
};

}  // namespace game
