// The dialogue label's controller: writes the lines of a text event into the label one
// character at a time, and shows a line whole when the player taps while it is being written.
//
// A line comes ready to draw (its runs, made when the text file loaded: TextLine.h): writing it
// hands the runs to the label once and then only raises the label's count of visible
// characters, pausing after each character as long as its run says.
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
    // The gimmick code of the line now shown (empty if none), kept for readers of the label's
    // state; stage code takes the code from the line the tap started (TextLineEvent).
    std::string text_gimmic;
    const TextEvent* now_event = nullptr;    // the event being shown, nullptr when none
    platform::RoutineHandle scroll_routine;  // the routine writing the current line

    // Writes line `text_num` of `text_event`; ends when the line is fully shown, or at once
    // when a skip or a newer line takes over the label. The event must outlive the routine
    // (events from the loader live for the run).
    platform::Routine TextScrollShow(platform::UILabel* label, const TextEvent* text_event,
                                     int text_num);
    // Shows line `text_num` whole at once and ends any writing in progress.
    void TextSkipShow(platform::UILabel* label, const TextEvent* text_event, int text_num);
    void StopScroll();
    // Reveals the runs (already given to the label) character by character; a line break
    // costs no time, every other character the wait of its run. Stops when the line is
    // completed otherwise or the label has been given another text.
    platform::Routine TextScroll(platform::UILabel* label, const TextParameter* line);

private:
    // Raised by every new line or skip, so a writer that was overtaken stops touching the label.
    uint64_t write_serial_ = 0;
};

}  // namespace game
