#include "platform/scene/UILabel.h"

#include <algorithm>
#include <cctype>

#include "platform/core/StringUtil.h"
#include "platform/scene/TextMetrics.h"

namespace platform {

std::span<const std::pair<TextAlign, const char*>> EnumNames(TextAlign) {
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
    if (grow) UpdateSize();
}

namespace {
bool IsHexTag(const std::string& s, size_t pos) {
    // "[rrggbb]" at pos
    if (pos + 8 > s.size() || s[pos] != '[' || s[pos + 7] != ']') return false;
    for (size_t i = pos + 1; i < pos + 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}
}  // namespace

std::vector<TextRun> UILabel::ParseMarkup(const std::string& s) {
    std::vector<TextRun> runs;
    std::vector<Color> colors{Color{1, 1, 1, 1}};
    bool tinted = true;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) runs.push_back({cur, colors.back(), tinted});
        cur.clear();
    };
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '[') {
            if (IsHexTag(s, i)) {
                flush();
                unsigned long v = std::stoul(s.substr(i + 1, 6), nullptr, 16);
                colors.push_back(
                    {((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f, 1});
                i += 8;
                continue;
            }
            if (s.compare(i, 3, "[-]") == 0) {
                flush();
                if (colors.size() > 1) colors.pop_back();
                i += 3;
                continue;
            }
            if (s.compare(i, 3, "[c]") == 0) {
                flush();
                tinted = false;
                i += 3;
                continue;
            }
            if (s.compare(i, 4, "[/c]") == 0) {
                flush();
                tinted = true;
                i += 4;
                continue;
            }
        }
        cur += s[i++];
    }
    flush();
    return runs;
}

std::string UILabel::StripMarkup(const std::string& s) {
    std::string out;
    for (auto& r : ParseMarkup(s)) out += r.text;
    return out;
}

std::string UILabel::PlainText() const {
    return markup ? StripMarkup(text) : text;
}

std::vector<TextRun> UILabel::Runs() const {
    if (markup) return ParseMarkup(text);
    if (text.empty()) return {};
    return {TextRun{text, Color{1, 1, 1, 1}, true}};
}

std::vector<std::string> UILabel::WrapLines() const {
    std::vector<std::string> lines;
    for (const std::string& para : Split(PlainText(), '\n')) {
        if (width <= 0) {
            lines.push_back(para);
            continue;
        }
        // Break at spaces where there are any; CJK text (no spaces) breaks between characters.
        std::string line;
        std::string word;
        auto fits = [&](const std::string& t) { return TextMetrics::Width(t, font_size) <= width; };
        auto push_word = [&] {
            if (word.empty()) return;
            std::string candidate = line.empty() ? word : line + word;
            if (fits(candidate) || line.empty()) {
                line = candidate;
            } else {
                lines.push_back(Trim(line));
                line = word;
            }
            word.clear();
        };
        for (const std::string& ch : Utf8Chars(para)) {
            bool wide = static_cast<unsigned char>(ch[0]) >= 0x80;
            word += ch;
            if (ch == " " || wide) push_word();
        }
        push_word();
        // A single word wider than the line is cut between characters.
        std::string rest = line;
        while (!rest.empty() && !fits(rest) && Utf8Length(rest) > 1) {
            size_t n = Utf8Length(rest);
            while (n > 1 && !fits(Utf8Prefix(rest, n))) --n;
            lines.push_back(Utf8Prefix(rest, n));
            rest = rest.substr(Utf8Prefix(rest, n).size());
        }
        lines.push_back(rest);
    }
    return lines;
}

void UILabel::UpdateSize() {
    height = static_cast<float>(WrapLines().size()) * font_size * line_spacing;
}

}  // namespace platform
