#include "game/framework/UI_Text.h"

#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"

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
    return &text_event->parameters[static_cast<size_t>(text_num)];
}

void Append(UILabel* label, std::string_view piece) {
    if (label) label->SetText(label->text + std::string(piece));
}

// Byte length of the UTF-8 sequence starting with `lead` (1 for stray continuation bytes, so a
// damaged text still advances).
size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

Routine UI_Text::TextScrollShow(UILabel* label, const TextEvent* text_event, int text_num) {
    text_gimmic.clear();
    const TextParameter* param = LineOf(text_event, text_num);
    if (!param) co_return;
    std::vector<std::string> sub_lines = TextLineSplit(TextRebuild(*param, false));
    if (label) label->SetText("");
    text_completed = false;
    StopScroll();
    const uint64_t serial = ++write_serial_;
    for (size_t i = 0; i < sub_lines.size(); ++i) {
        scroll_routine = StartRoutine(TextScroll(label, sub_lines[i]), "TextScroll");
        platform::RoutineHandle writing = scroll_routine;
        co_await writing;
        // A skip or a newer line owns the label now: this line must add nothing more to it.
        if (serial != write_serial_) co_return;
        if (i + 1 < sub_lines.size()) Append(label, "\n");
    }
    text_completed = true;
}

void UI_Text::TextSkipShow(UILabel* label, const TextEvent* text_event, int text_num) {
    text_gimmic.clear();
    const TextParameter* param = LineOf(text_event, text_num);
    if (!param) return;
    std::string built = TextRebuild(*param, true);
    if (label) label->SetText("");
    text_completed = false;
    StopScroll();
    ++write_serial_;
    if (label) label->SetText(built);
    text_completed = true;
}

void UI_Text::StopScroll() {
    if (scroll_routine) StopRoutine(scroll_routine);
}

std::string UI_Text::TextRebuild(const TextParameter& param, bool skip) {
    std::vector<std::string> olds, news;
    for (const TextTag& tag : param.tags) {
        const size_t slash = tag.target.find('/');
        const std::string fragment =
            slash == std::string::npos ? tag.target : tag.target.substr(0, slash);
        const std::string context =
            slash == std::string::npos ? tag.target : tag.target.substr(slash + 1);
        if (tag.tag_code.find('[') == std::string::npos) {
            text_gimmic = tag.tag_code;
            continue;
        }
        std::string decorated;
        if (platform::Contains(tag.tag_code, "[w")) {
            if (skip) continue;
            decorated = tag.tag_code + fragment + "[/w]";
        } else {
            decorated = "[c]" + tag.tag_code + fragment + "[-][/c]";
        }
        olds.push_back(context);
        news.push_back(platform::ReplaceAll(context, fragment, decorated));
    }
    std::string text = param.text;
    for (size_t j = 0; j < olds.size(); ++j)
        text = platform::ReplaceAll(std::move(text), olds[j], news[j]);
    return text;
}

std::vector<std::string> UI_Text::TextLineSplit(const std::string& sprit_text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t pos; (pos = sprit_text.find('\n', start)) != std::string::npos; start = pos + 1)
        out.push_back(sprit_text.substr(start, pos - start));
    out.push_back(sprit_text.substr(start));
    return out;
}

float UI_Text::WaitCodeSeconds(const std::string& markup) {
    std::string digits;
    for (char c : markup)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    auto value = platform::ParseDouble(digits);
    return value ? static_cast<float>(*value) : 0.f;
}

Routine UI_Text::TextScroll(UILabel* label, std::string scroll_text) {
    double wait = default_wait;
    size_t i = 0;
    while (i < scroll_text.size() && !text_completed) {
        if (scroll_text[i] == '[') {
            const size_t close = scroll_text.find(']', i);
            // A "[" that nothing closes is no markup: it is written as an ordinary character.
            if (close != std::string::npos) {
                const std::string markup = scroll_text.substr(i, close - i + 1);
                if (platform::Contains(markup, "[w"))
                    wait = WaitCodeSeconds(markup);
                else if (platform::Contains(markup, "[/w"))
                    wait = default_wait;
                else
                    Append(label, markup);
                i = close + 1;
                continue;
            }
        }
        const size_t length = std::min(
            Utf8SequenceLength(static_cast<unsigned char>(scroll_text[i])), scroll_text.size() - i);
        Append(label, std::string_view(scroll_text).substr(i, length));
        i += length;
        co_await platform::WaitSeconds(wait);
    }
}

}  // namespace game
