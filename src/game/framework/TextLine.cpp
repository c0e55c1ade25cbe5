/*
 * Turns a line's text and its tags into runs, stretches of plain text that share one look.
 * BuildLine first has ReadInline strip the inline markup into two parallel sequences, the plain
 * bytes and one Look per byte. The tags then repaint those looks in list order, so a later tag
 * wins where two set the same property, and finally equal neighbours are merged into runs.
 * Problems are collected along the way instead of ending the work, and PrepareLine and
 * PrepareEvent store the result in the event's own lines.
 */
#include "game/framework/TextLine.h"

#include <algorithm>

#include "platform/core/StringUtil.h"

namespace game {

using platform::Color;
using platform::MarkupTag;
using platform::TextRun;
using platform::UILabel;

namespace {

// How one byte of the plain text is drawn and written.
struct Look {
    Color color{1, 1, 1, 1};
    bool tinted = true;
    // -1 means no wait is in force; 0 is a real value, given by a wait code that could not be
    // read.
    float wait = -1;
    // Run merging relies on this comparing all the fields: bytes that differ in any one of them
    // end up in different runs.
    friend bool operator==(const Look&, const Look&) = default;
};

// Start of every non-overlapping occurrence of `needle` (not empty) in `hay`, left to right,
// by Knuth-Morris-Pratt: linear whatever the two texts are.
std::vector<size_t> FindAll(std::string_view hay, std::string_view needle) {
    std::vector<size_t> found;
    if (needle.empty() || needle.size() > hay.size()) return found;
    // border[i] is the length of the longest proper prefix of the needle that also ends at i;
    // "abab" gives 0, 0, 1, 2.
    std::vector<size_t> border(needle.size(), 0);
    for (size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
        if (needle[i] == needle[k]) ++k;
        border[i] = k;
    }
    // k counts the needle bytes matched so far. On a mismatch only k falls back, never i, which
    // keeps the scan linear.
    for (size_t i = 0, k = 0; i < hay.size(); ++i) {
        while (k > 0 && hay[i] != needle[k]) k = border[k - 1];
        if (hay[i] == needle[k]) ++k;
        if (k == needle.size()) {
            found.push_back(i + 1 - needle.size());
            k = 0;  // the next occurrence starts after this one
        }
    }
    return found;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs two characters that passed IsHex; the chained tests rely on ASCII order, digits before
// capitals before small letters. "80" gives 128 / 255, about 0.5.
float HexByte(std::string_view s) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10; };
    return static_cast<float>(digit(s[0]) * 16 + digit(s[1])) / 255.f;
}

// "[rrggbb]" or "[rrggbbaa]".
std::optional<Color> ColorCode(std::string_view code) {
    // The sizes are 6 or 8 digits plus two brackets. Testing them first also keeps front() and
    // back() off an empty view.
    if ((code.size() != 8 && code.size() != 10) || code.front() != '[' || code.back() != ']')
        return std::nullopt;
    std::string_view hex = code.substr(1, code.size() - 2);
    if (!std::all_of(hex.begin(), hex.end(), IsHex)) return std::nullopt;
    return Color{HexByte(hex.substr(0, 2)), HexByte(hex.substr(2, 2)), HexByte(hex.substr(4, 2)),
                 hex.size() == 8 ? HexByte(hex.substr(6, 2)) : 1.f};
}

// The inline markup of `text` read into its plain text and the look of each of its bytes.
void ReadInline(std::string_view text, std::string& plain, std::vector<Look>& looks,
                std::vector<LineProblem>& problems) {
    // Found once, so each '[' can be tested for a later ']' without a new scan of the text.
    const size_t last_close = text.rfind(']');
    // A stack for nested colours. The white at the bottom is never popped, so back() is valid even
    // after a stray closing tag.
    std::vector<Color> colors{Color{1, 1, 1, 1}};
    Look look;
    bool unclosed_told = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '[') {
            plain += text[i++];
            looks.push_back(look);
            continue;
        }
        if (last_close == std::string_view::npos || last_close < i) {
            if (!unclosed_told) problems.push_back({-1, "a '[' in the text has no ']' after it"});
            unclosed_told = true;
        } else if (text.compare(i, 2, "[w") == 0 || text.compare(i, 3, "[/w") == 0) {
            // Cannot fail here, since last_close lies beyond i.
            const size_t close = text.find(']', i);
            const std::string_view code = text.substr(i, close - i + 1);
            // A wait that does not read pauses not at all, as the writer has always done.
            look.wait = code[1] == '/' ? -1.f : WaitCodeSeconds(code).value_or(0.f);
            i = close + 1;
            continue;
        } else if (MarkupTag tag = UILabel::ReadMarkupTag(text.substr(i));
                   tag.kind != MarkupTag::Kind::None) {
            if (tag.kind == MarkupTag::Kind::Color)
                colors.push_back(tag.color);
            else if (tag.kind == MarkupTag::Kind::EndColor && colors.size() > 1)
                colors.pop_back();
            else if (tag.kind == MarkupTag::Kind::OwnColor ||
                     tag.kind == MarkupTag::Kind::EndOwnColor)
                look.tinted = tag.kind == MarkupTag::Kind::EndOwnColor;
            // Closing a colour returns to the one around it, whereas waits do not nest: "[/w" goes
            // straight back to -1.
            look.color = colors.back();
            i += tag.length;
            continue;
        }
        plain += text[i++];  // a bracket that opens no markup is text
        looks.push_back(look);
    }
}

}  // namespace

std::string Excerpt(std::string_view s) {
    constexpr size_t MAX_CHARS = 60;
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls just before the
        // 61st character, never inside one.
        if ((c & 0xC0) != 0x80 && ++chars > MAX_CHARS) return out + "...";
        out += c < 0x20 || c == 0x7F ? '?' : s[i];
    }
    return out;
}

std::optional<float> WaitCodeSeconds(std::string_view markup) {
    // Only digits and dots are kept, so "[w0.2]" reads as 0.2. A minus sign is dropped, so no code
    // can yield the -1 that stands for no wait.
    std::string digits;
    for (char c : markup)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    auto value = platform::ParseDouble(digits);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

BuiltLine BuildLine(std::string_view text, const std::vector<TextTag>& tags) {
    BuiltLine out;
    std::string plain;
    std::vector<Look> looks;
    ReadInline(text, plain, looks, out.problems);

    for (size_t t = 0; t < tags.size(); ++t) {
        const TextTag& tag = tags[t];
        const std::string_view code = tag.tag_code;
        // Problems carry the tag's position in the list; those of the text itself carry -1.
        const int index = static_cast<int>(t);
        if (code.find('[') == std::string_view::npos) {
            out.gimmic = tag.tag_code;  // a later gimmick code overrides an earlier one
            continue;
        }
        auto problem = [&](std::string message) {
            out.problems.push_back({index, std::move(message)});
        };
        const size_t open = code.rfind('[');
        if (code.find(']', open) == std::string_view::npos) {
            problem("a '[' in the code has no ']' after it");
            continue;
        }
        std::optional<Color> color;
        std::optional<float> wait;
        if (platform::Contains(code, "[w")) {
            wait = WaitCodeSeconds(code);
            if (!wait) {
                problem("the wait code gives no seconds");
                // Carries on with 0 so that the target is still checked and its problems are
                // reported too.
                wait = 0.f;
            }
        } else if (!(color = ColorCode(code))) {
            problem("the code is neither a colour [rrggbb], a wait [w0.2] nor a gimmick code");
            continue;
        }
        const std::string_view target = tag.target;
        // Splits at the first slash: "red/the red key" looks for "red" inside "the red key".
        // Without a slash the target is its own context.
        const size_t slash = target.find('/');
        const std::string_view fragment = target.substr(0, slash);
        const std::string_view context =
            slash == std::string_view::npos ? target : target.substr(slash + 1);
        if (fragment.empty()) {
            problem("the target is empty");
            continue;
        }
        const std::vector<size_t> within = FindAll(context, fragment);
        if (within.empty()) {
            problem("'" + Excerpt(fragment) + "' does not occur in its context '" +
                    Excerpt(context) + "'");
            continue;
        }
        // Searches the plain text, so markup inside a phrase does not hide it. The context cannot
        // be empty here, as it holds a fragment that is not.
        const std::vector<size_t> places = FindAll(plain, context);
        if (places.empty()) {
            problem("'" + Excerpt(context) + "' does not occur in the text");
            continue;
        }
        // Paints every occurrence. In "Look, the red key" the context starts at 6 and "red" at 4
        // within it, so bytes 10 to 12 change. Both matches lie wholly inside their texts, which
        // keeps b within looks.
        for (size_t at : places)
            for (size_t offset : within)
                for (size_t b = at + offset; b < at + offset + fragment.size(); ++b) {
                    if (color) {
                        looks[b].color = *color;
                        looks[b].tinted = false;
                    } else {
                        // Colour and wait are set separately, so two tags on the same word
                        // combine.
                        looks[b].wait = *wait;
                    }
                }
    }

    // With "red" coloured, "Look, the red key" becomes "Look, the ", "red" and " key". Empty plain
    // text gives no runs.
    for (size_t start = 0; start < plain.size();) {
        size_t end = start + 1;
        while (end < plain.size() && looks[end] == looks[start]) ++end;
        const Look& look = looks[start];
        out.runs.push_back({plain.substr(start, end - start), look.color, look.tinted, look.wait});
        start = end;
    }
    return out;
}

// The problems are dropped here; a caller that must report them needs BuildLine. Text and tags
// stay unchanged, so this can be repeated after either is edited, and must be for the runs to
// follow.
void PrepareLine(TextParameter& line) {
    BuiltLine built = BuildLine(line.text, line.tags);
    line.runs = std::move(built.runs);
    line.gimmic = std::move(built.gimmic);
}

void PrepareEvent(TextEvent& event) {
    for (TextParameter& line : event.parameters) PrepareLine(line);
}

}  // namespace game
