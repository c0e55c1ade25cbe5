#include "game/framework/UI_Text.h"

#include "game/framework/PlayerSettings.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace game {

using platform::Routine;
using platform::UILabel;

ESCAPE_REGISTER_COMPONENT(UI_Text, platform::Component) {
    type.Field("text_labels", &UI_Text::text_labels);
    type.Field("default_wait", &UI_Text::default_wait);
    type.Method("StopScroll", &UI_Text::StopScroll);
}

namespace {
const TextParameter* LineOf(const TextEvent* text_event, int text_num) {
    if (!text_event || text_num < 0 ||
        static_cast<size_t>(text_num) >= text_event->parameters.size()) {
        platform::Log::Warn("text line " + std::to_string(text_num) + " of event '" +
                            (text_event ? text_event->event_name : std::string("(none)")) +
                            "' does not exist");
        return nullptr;
    }
    const TextParameter* line = &text_event->parameters[static_cast<size_t>(text_num)];
    if (line->runs.empty() && !line->text.empty())
        platform::Log::Warn("text line " + std::to_string(text_num) + " of event '" +
                            text_event->event_name + "' was never prepared (PrepareLine)");
    return line;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

Routine UI_Text::TextScrollShow(UILabel* label, const TextEvent* text_event, int text_num) {
    text_gimmic.clear();
    const TextParameter* line = LineOf(text_event, text_num);
    if (!line) co_return;
    text_gimmic = line->gimmic;
    if (label) {
        label->SetRuns(line->runs);
        label->SetVisibleCount(0);
    }
    text_completed = false;
    StopScroll();
    const uint64_t serial = ++write_serial_;
    scroll_routine = StartRoutine(TextScroll(label, line), "TextScroll");
    platform::RoutineHandle writing = scroll_routine;
    co_await writing;
    // A skip or a newer line owns the label now: the line is theirs to complete.
    if (serial != write_serial_) co_return;
    text_completed = true;
}

void UI_Text::TextSkipShow(UILabel* label, const TextEvent* text_event, int text_num) {
    text_gimmic.clear();
    const TextParameter* line = LineOf(text_event, text_num);
    if (!line) return;
    text_gimmic = line->gimmic;
    text_completed = false;
    StopScroll();
    ++write_serial_;
    if (label) label->SetRuns(line->runs);
    text_completed = true;
}

void UI_Text::StopScroll() {
    if (scroll_routine) StopRoutine(scroll_routine);
}

Routine UI_Text::TextScroll(UILabel* label, const TextParameter* line) {
    const uint64_t revision = label ? label->Revision() : 0;
    // The player's text speed scales every wait, the line's own pauses too; instant shows the
    // line whole at once, in this frame, as a skip would.
    const double factor = PlayerSettings::WaitFactor(PlayerSettings::GetTextSpeed());
    size_t shown = 0;
    if (factor <= 0) {
        for (const platform::TextRun& run : line->runs)
            for (char c : run.text) shown += !IsContinuationByte(c);
        if (label) label->SetVisibleCount(shown);
        co_return;
    }
    // Waits shorter than a frame add up: a frame shows as many characters as its time covers,
    // so the speeds differ however fast the frames come. What a wait overran is owed to the
    // characters after it.
    double credit = 0;
    for (const platform::TextRun& run : line->runs) {
        const double wait = (run.wait < 0 ? default_wait : run.wait) * factor;
        for (size_t i = 0; i < run.text.size(); ++i) {
            if (IsContinuationByte(run.text[i])) continue;  // part of the character before
            if (text_completed || (label && label->Revision() != revision)) co_return;
            ++shown;
            if (label) label->SetVisibleCount(shown);
            if (run.text[i] == '\n') continue;
            credit -= wait;
            if (credit >= 0) continue;
            const double start = GetEngine().Time().time;
            co_await platform::WaitSeconds(-credit);
            credit += GetEngine().Time().time - start;
        }
    }
}

}  // namespace game
