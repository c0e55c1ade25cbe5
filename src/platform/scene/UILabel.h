// A text on the UI layer. The text may carry inline markup: [rrggbb]...[-] colours a span
// (spans nest), [c]...[/c] draws a span in its own colours without the label's tint. A label
// with `grow` set takes the height its wrapped text needs; the width is the wrap width (0: no
// wrapping, lines break only at '\n'). A label with `markup` off shows its text exactly as it
// stands (a text the player typed).
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/UIWidget.h"

namespace platform {

enum class TextAlign { Left, Center, Right };
std::span<const std::pair<TextAlign, const char*>> EnumNames(TextAlign);

struct TextRun {
    std::string text;    // no markup, may hold '\n'
    Color color;         // markup colour (white without one)
    bool tinted = true;  // false inside [c]...[/c]
};

class UILabel : public UIWidget {
    ESCAPE_COMPONENT(UILabel)
public:
    std::string text;
    int font_size = 40;
    TextAlign alignment = TextAlign::Left;
    bool grow = false;
    float line_spacing = 1.2f;
    bool markup = true;

    void SetText(std::string t);
    const std::string& GetText() const { return text; }
    // The text with its markup removed.
    std::string PlainText() const;
    // The text's runs: its markup parsed, or the whole text as one run with markup off.
    std::vector<TextRun> Runs() const;
    // Splits markup into runs; unknown or malformed tags are kept as text.
    static std::vector<TextRun> ParseMarkup(const std::string& text);
    static std::string StripMarkup(const std::string& text);
    // Wrapped lines of plain text for this label's width and font (used to grow and draw).
    std::vector<std::string> WrapLines() const;
    void UpdateSize();
};

}  // namespace platform
