// A text on the UI layer, held as runs: pieces of plain text, each with its own colour. A label
// gets them either from a text with inline markup (SetText, or the scene's `text` field), which
// is parsed once when it is set, or ready-made (SetRuns: a writer that parsed its own markup).
//
// The markup: [rrggbb]...[-] colours a span (spans nest), [c]...[/c] draws a span in its own
// colours without the label's tint. Anything else in brackets is plain text.
//
// Only the first VisibleCount() characters are drawn, so a typewriter shows a line by raising
// the count instead of rebuilding the text; the whole text is wrapped, so a word stays on its
// line while it is written. A label with `markup` off shows its text exactly as it stands (a
// text the player typed). A label with `grow` set takes the height of the lines shown so far;
// the width is the wrap width (0: no wrapping, lines break only at '\n').
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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
    // Seconds a writer pauses after each character of the run; negative: the writer's own
    // default. The label itself ignores it.
    float wait = -1;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// One tag of the label's markup at the start of `s`, or kind None when `s` starts with none.
struct MarkupTag {
    enum class Kind { None, Color, EndColor, OwnColor, EndOwnColor };
    Kind kind = Kind::None;
    size_t length = 0;  // bytes of the tag
    Color color;        // Kind::Color
};

class UILabel : public UIWidget {
    ESCAPE_COMPONENT(UILabel)
public:
    // As set: with its markup when set by SetText or the scene; the plain text of the runs when
    // set by SetRuns. A direct assignment is parsed when the runs are next needed.
    std::string text;
    int font_size = 40;
    TextAlign alignment = TextAlign::Left;
    bool grow = false;
    float line_spacing = 1.2f;
    bool markup = true;

    // Every character visible again.
    void SetText(std::string t);
    void SetRuns(std::vector<TextRun> runs);
    const std::string& GetText() const { return text; }
    // The whole text's runs.
    const std::vector<TextRun>& Runs() const;
    // Characters (code points) of the whole text, line breaks included.
    size_t CharCount() const;
    // How many characters, from the start, are drawn; counts past the end show everything.
    void SetVisibleCount(size_t count);
    size_t VisibleCount() const;
    // The runs cut to the visible characters.
    std::vector<TextRun> VisibleRuns() const;
    // The visible text without markup.
    std::string PlainText() const;
    // Raised by every SetText and SetRuns, so a writer can tell that the label has been given
    // another text since it started.
    uint64_t Revision() const { return revision_; }

    static MarkupTag ReadMarkupTag(std::string_view s);
    // Splits markup into runs; unknown or malformed tags are kept as text.
    static std::vector<TextRun> ParseMarkup(std::string_view text);
    static std::string StripMarkup(std::string_view text);
    // Wrapped lines of the text for this label's width and font, cut to the visible characters
    // (used to grow and draw).
    std::vector<std::string> WrapLines() const;
    void UpdateSize();

private:
    struct WrappedLine {
        std::string text;
        size_t start = 0;  // characters of the whole text before it
        bool opens_paragraph = false;
    };
    struct WrapCache {
        bool valid = false;
        uint64_t content = 0;
        float width = 0;
        int font_size = 0;
        uint64_t metrics = 0;  // TextMetrics::Generation()
        std::vector<WrappedLine> lines;
    };

    void Reparse() const;
    // The whole text's lines for this box.
    void Wrap(std::vector<WrappedLine>& lines) const;

    mutable std::vector<TextRun> runs_;
    mutable std::string runs_of_;      // the `text` that `runs_` were made for
    mutable bool runs_markup_ = true;  // and the `markup` they were made with
    mutable uint64_t content_ = 0;     // raised whenever `runs_` change
    mutable size_t char_count_ = 0;
    mutable WrapCache wrap_cache_;
    size_t visible_ = SIZE_MAX;
    uint64_t revision_ = 0;
};

}  // namespace platform
