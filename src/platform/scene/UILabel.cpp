/*
 * Turns a label's text into coloured runs, and the runs into wrapped lines. The setters and a
 * check in Runs() keep runs_, char_count_ and content_ in step with `text` and `markup`, and
 * content_ in turn keys the wrap cache, so a new text reaches the lines without an explicit reset.
 * Code that reads runs_ or char_count_ has to go through Runs() first. The visible count changes
 * neither runs nor cached lines; it is applied as a cut when they are read.
 */
#include "platform/scene/UILabel.h"

#include <algorithm>
#include <cctype>

#include "platform/core/StringUtil.h"
#include "platform/scene/TextMetrics.h"

namespace platform {

std::span<const std::pair<TextAlign, const char*>> EnumNames(TextAlign) {
    // Static because the returned span only points at the table.
    static constexpr std::pair<TextAlign, const char*> names[] = {
        {TextAlign::Left, "left"}, {TextAlign::Center, "center"}, {TextAlign::Right, "right"}};
    return names;
}

ESCAPE_REGISTER_COMPONENT(UILabel, UIWidget) {
    type.Field("text", &UILabel::text);
    type.Field("font_size", &UILabel::font_size);
    type.Field("alignment", &UILabel::alignment);
    type.Field("grow", &UILabel::grow);
    type.Field("line_spacing", &UILabel::line_spacing);
    type.Field("markup", &UILabel::markup);
}

void UILabel::SetText(std::string t) {
    text = std::move(t);
    // SIZE_MAX means everything whatever the length; VisibleCount() clamps it to the real count.
    visible_ = SIZE_MAX;
    ++revision_;
    Reparse();
    if (grow) UpdateSize();
}

void UILabel::SetRuns(std::vector<TextRun> runs) {
    runs_ = std::move(runs);
    text.clear();
    char_count_ = 0;
    for (const TextRun& r : runs_) {
        text += r.text;
        char_count_ += Utf8Length(r.text);
    }
    // Recording the joined text as the source of these runs keeps Runs() from parsing it again,
    // which would lose their colours and waits. A later change of `text` or `markup` does replace
    // them.
    runs_of_ = text;
    runs_markup_ = markup;
    ++content_;
    visible_ = SIZE_MAX;
    ++revision_;
    if (grow) UpdateSize();
}

void UILabel::Reparse() const {
    if (markup) {
        runs_ = ParseMarkup(text);
    } else {
        runs_.clear();
        if (!text.empty()) runs_.push_back(TextRun{text, Color{1, 1, 1, 1}, true});
    }
    runs_of_ = text;
    runs_markup_ = markup;
    ++content_;
    char_count_ = 0;
    for (const TextRun& r : runs_) char_count_ += Utf8Length(r.text);
}

const std::vector<TextRun>& UILabel::Runs() const {
    // Direct writes to the public fields are noticed by this comparison, at the cost of a string
    // compare per call.
    if (text != runs_of_ || markup != runs_markup_) Reparse();
    return runs_;
}

size_t UILabel::CharCount() const {
    // Called for its side effect: it brings char_count_ up to date.
    Runs();
    return char_count_;
}

void UILabel::SetVisibleCount(size_t count) {
    visible_ = count;
    if (grow) UpdateSize();
}

size_t UILabel::VisibleCount() const {
    return std::min(visible_, CharCount());
}

std::vector<TextRun> UILabel::VisibleRuns() const {
    const std::vector<TextRun>& all = Runs();
    if (visible_ >= char_count_) return all;
    std::vector<TextRun> out;
    size_t left = visible_;
    for (const TextRun& r : all) {
        if (left == 0) break;
        const size_t n = Utf8Length(r.text);
        out.push_back(r);
        // With runs of 3 and 5 characters and 5 visible, the first is kept whole, 2 are left, and
        // the second is cut to 2.
        if (n > left) {
            out.back().text = Utf8Prefix(r.text, left);
            break;
        }
        left -= n;
    }
    return out;
}

std::string UILabel::PlainText() const {
    const std::vector<TextRun>& all = Runs();
    if (visible_ >= char_count_) {
        if (all.size() == 1) return all[0].text;
        std::string out;
        for (const TextRun& r : all) out += r.text;
        return out;
    }
    std::string out;
    for (const TextRun& r : VisibleRuns()) out += r.text;
    return out;
}

namespace {
bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
// Needs two hex digits at the front, which ReadMarkupTag has checked: "80" gives 8 * 16 + 0 = 128,
// about 0.502.
float HexByte(std::string_view s) {
    auto digit = [](char c) {
        return c <= '9' ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    };
    return static_cast<float>(digit(s[0]) * 16 + digit(s[1])) / 255.f;
}
}  // namespace

MarkupTag UILabel::ReadMarkupTag(std::string_view s) {
    MarkupTag tag;
    if (s.empty() || s[0] != '[') return tag;
    // The size test comes first so that s[7] exists: "[ff8000]" is 8 bytes, with digits at 1 to 6
    // and the closing bracket at 7.
    if (s.size() >= 8 && s[7] == ']' && std::all_of(s.begin() + 1, s.begin() + 7, IsHexDigit)) {
        tag.kind = MarkupTag::Kind::Color;
        tag.length = 8;
        tag.color = {HexByte(s.substr(1)), HexByte(s.substr(3)), HexByte(s.substr(5)), 1};
    } else if (s.starts_with("[-]")) {
        tag.kind = MarkupTag::Kind::EndColor;
        tag.length = 3;
    } else if (s.starts_with("[c]")) {
        tag.kind = MarkupTag::Kind::OwnColor;
        tag.length = 3;
    } else if (s.starts_with("[/c]")) {
        tag.kind = MarkupTag::Kind::EndOwnColor;
        tag.length = 4;
    }
    return tag;
}

std::vector<TextRun> UILabel::ParseMarkup(std::string_view s) {
    std::vector<TextRun> runs;
    std::vector<Color> colors{Color{1, 1, 1, 1}};
    bool tinted = true;
    std::string cur;
    // Has to run before a tag changes the colour or tint, since the collected text belongs to the
    // old state: "a[ff0000]b[-]c" gives a white "a", a red "b" and a white "c".
    auto flush = [&] {
        if (!cur.empty()) runs.push_back({cur, colors.back(), tinted});
        cur.clear();
    };
    for (size_t i = 0; i < s.size();) {
        const MarkupTag tag = ReadMarkupTag(s.substr(i));
        switch (tag.kind) {
            case MarkupTag::Kind::None:
                // A None tag has length 0, so the step forward is made here, and `continue` skips
                // the one below the switch. Going byte by byte is fine in UTF-8: no byte of a
                // multi-byte character equals '['.
                cur += s[i++];
                continue;
            case MarkupTag::Kind::Color:
                flush();
                colors.push_back(tag.color);
                break;
            case MarkupTag::Kind::EndColor:
                flush();
                // The base white stays on the stack, so a surplus [-] is harmless and
                // colors.back() is valid.
                if (colors.size() > 1) colors.pop_back();
                break;
            case MarkupTag::Kind::OwnColor:
                flush();
                // A flag, not a depth: the first [/c] ends the span however many [c] came before.
                tinted = false;
                break;
            case MarkupTag::Kind::EndOwnColor:
                flush();
                tinted = true;
                break;
        }
        i += tag.length;
    }
    flush();
    return runs;
}

std::string UILabel::StripMarkup(std::string_view s) {
    std::string out;
    for (auto& r : ParseMarkup(s)) out += r.text;
    return out;
}

std::vector<std::string> UILabel::WrapLines() const {
    // The whole text is wrapped, once for each text and box (with the real font's metrics that
    // is the costly part of a frame), and cut to the visible characters: a word being written
    // stands where it will stay instead of jumping to the next line when it grows too long.
    Runs();
    WrapCache& c = wrap_cache_;
    // The key holds everything Wrap depends on; alignment and line_spacing are left out because
    // they do not move a break.
    if (!c.valid || c.content != content_ || c.width != width || c.font_size != font_size ||
        c.metrics != TextMetrics::Generation()) {
        c = {true, content_, width, font_size, TextMetrics::Generation(), {}};
        Wrap(c.lines);
    }
    const size_t visible = VisibleCount();
    std::vector<std::string> out;
    if (visible >= char_count_) {
        for (const WrappedLine& line : c.lines) out.push_back(line.text);
        return out;
    }
    // For "ab\ncd" the lines start at 0 and 3: 2 visible characters give one line, 3 give a
    // second, still empty one. The break test also keeps the subtraction below from going under
    // zero.
    for (const WrappedLine& line : c.lines) {
        // A paragraph's line shows once the break before it is written; a wrapped one once its
        // first character is.
        if (line.start > visible || (line.start == visible && !line.opens_paragraph)) break;
        out.push_back(Utf8Prefix(line.text, visible - line.start));
    }
    return out;
}

// Reads runs_ as they are, so the caller must have called Runs() before.
void UILabel::Wrap(std::vector<WrappedLine>& lines) const {
    std::string plain;
    for (const TextRun& r : runs_) plain += r.text;
    size_t para_start = 0;  // characters before the paragraph
    for (const std::string& para : Split(plain, '\n')) {
        std::vector<std::string> pieces;
        if (width <= 0) {
            pieces.push_back(para);
        } else {
            // Break at spaces where there are any; CJK text (no spaces) breaks between
            // characters.
            std::string line;
            std::string word;
            auto fits = [&](const std::string& t) {
                return TextMetrics::Width(t, font_size) <= width;
            };
            auto push_word = [&] {
                if (word.empty()) return;
                std::string candidate = line.empty() ? word : line + word;
                if (fits(candidate) || line.empty()) {
                    line = candidate;
                } else {
                    pieces.push_back(Trim(line));
                    line = word;
                }
                word.clear();
            };
            for (const std::string& ch : Utf8Chars(para)) {
                bool wide = static_cast<unsigned char>(ch[0]) >= 0x80;
                word += ch;
                // A word is pushed together with its trailing space. A character outside ASCII
                // ends the word at once, taking along any letters collected before it.
                if (ch == " " || wide) push_word();
            }
            push_word();
            // A single word wider than the line is cut between characters.
            std::string rest = line;
            while (!rest.empty() && !fits(rest) && Utf8Length(rest) > 1) {
                // n stops at 1, so each pass removes at least one character and the loop ends even
                // when the width is less than a single character.
                size_t n = Utf8Length(rest);
                while (n > 1 && !fits(Utf8Prefix(rest, n))) --n;
                pieces.push_back(Utf8Prefix(rest, n));
                // n counts characters while substr takes bytes, hence the size of the prefix.
                rest = rest.substr(Utf8Prefix(rest, n).size());
            }
            pieces.push_back(rest);
        }
        // Each piece is the paragraph's text from where the last one ended, minus the spaces
        // trimmed at the break.
        size_t cursor = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Searching from the cursor skips trimmed spaces and cannot match an earlier repeat of
            // the same words. In "ab cd" cut into "ab" and "cd", the second is found at byte 3;
            // `start` is then counted in characters, not bytes.
            size_t at = pieces[i].empty() ? std::string::npos : para.find(pieces[i], cursor);
            if (at == std::string::npos) at = cursor;
            lines.push_back(
                {pieces[i], para_start + Utf8Length(std::string_view(para).substr(0, at)), i == 0});
            cursor = at + pieces[i].size();
        }
        // The extra 1 is the '\n' that Split took out; char_count_ includes it, so the starts stay
        // comparable with the visible count.
        para_start += Utf8Length(para) + 1;
    }
}

void UILabel::UpdateSize() {
    // Two lines at font size 40 and spacing 1.2 give 96. Assigning `text` directly does not lead
    // here, so the height then stays as it was until a setter or a direct call.
    height = static_cast<float>(WrapLines().size()) * font_size * line_spacing;
}

}  // namespace platform
