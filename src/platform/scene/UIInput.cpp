/*
 * Edits UTF-8 text and draws it through a label, with a caret and an underline for the
 * composition. Focus changes and edits come from the engine's TextInput, alter the text, caret or
 * composition, and end in Refresh, which redraws from that state. The composition is kept apart
 * from the text and joined in only for display until it is inserted. The caret is a byte offset,
 * while max_length counts characters. on_change follows edits that alter the text, not SetText.
 */
#include "platform/scene/UIInput.h"

#include <algorithm>

#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TextMetrics.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIWidget.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIInput, Component) {
    type.Field("text", &UIInput::text);
    type.Field("label", &UIInput::label);
    type.Field("placeholder", &UIInput::placeholder);
    type.Field("caret", &UIInput::caret);
    type.Field("composition_line", &UIInput::composition_line);
    type.Field("max_length", &UIInput::max_length);
    type.Field("is_enabled", &UIInput::is_enabled);
    type.Field("on_change", &UIInput::on_change);
    type.Field("on_submit", &UIInput::on_submit);
    type.Method("Focus", &UIInput::Focus);
    type.Method("Blur", &UIInput::Blur);
}

namespace {

constexpr float CARET_WIDTH = 4;

// Bytes of the form 10xxxxxx continue a UTF-8 character; caret moves and deletions pass over them
// so as not to split one.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text without control characters (C0, DEL and C1), which a one-line field never shows;
// empty when it is not UTF-8 at all.
std::string Clean(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) return {};
    std::string out;
    out.reserve(utf8.size());
    for (const std::string& ch : Utf8Chars(utf8)) {
        auto b0 = static_cast<unsigned char>(ch[0]);
        if (b0 < 0x20 || b0 == 0x7F) continue;
        // C1 controls are encoded as C2 80 to C2 9F; C2 A0 and above are kept.
        if (b0 == 0xC2 && ch.size() == 2 && static_cast<unsigned char>(ch[1]) < 0xA0) continue;
        out += ch;
    }
    return out;
}

}  // namespace

UIInput::~UIInput() {
    // A field destroyed without its destroy hook (never created in a scene) leaves no focus
    // behind; its widgets may be gone already, so nothing is redrawn.
    if (focused_) {
        // Cleared first, so the OnFocusChanged(false) that Blur sends back returns early and
        // touches no widget.
        focused_ = false;
        if (Engine* engine = Engine::TryInstance()) engine->Text().Blur(this);
    }
}

void UIInput::Awake() {
    // What the player types must show as it is, not be read as markup.
    if (label) label->markup = false;
    text = Clean(text);
    caret_ = text.size();
    Refresh();
}

// TextInput holds a plain pointer to this field, so the focus must be given up before the field
// goes.
void UIInput::OnDestroy() {
    Blur();
}

void UIInput::OnPointerClick(const PointerEvent&) {
    Focus();
}

// Only asks for the focus; focused_ changes when TextInput answers through OnFocusChanged.
void UIInput::Focus() {
    if (!is_enabled || !game_object() || !game_object()->ActiveInHierarchy()) return;
    GetEngine().Text().Focus(this);
}

void UIInput::Blur() {
    if (focused_ && game_object()) GetEngine().Text().Blur(this);
}

void UIInput::SetText(std::string t) {
    // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    text = Utf8Prefix(Clean(t), static_cast<size_t>(std::max(max_length, 0)));
    caret_ = text.size();
    composition_.clear();
    composition_cursor_ = 0;
    Refresh();
}

// With the text "abcd", the caret at 2 and the composition "xy", this gives "abxycd".
std::string UIInput::DisplayText() const {
    if (composition_.empty()) return text;
    return text.substr(0, caret_) + composition_ + text.substr(caret_);
}

void UIInput::OnFocusChanged(bool focused) {
    if (!focused && !focused_) return;
    focused_ = focused;
    // Leaving with a word half composed keeps the word: the player saw it in the field.
    if (!focused && !composition_.empty()) {
        // Moved out and cleared before Insert, which redraws: otherwise the word would show twice,
        // once as text and once as composition. Insert redraws in every case, so no Refresh is
        // needed here.
        std::string pending = std::move(composition_);
        composition_.clear();
        composition_cursor_ = 0;
        Insert(pending);
        return;
    }
    Refresh();
}

void UIInput::OnTextEdit(const TextEditEvent& e) {
    switch (e.kind) {
        case TextEditEvent::Kind::Commit:
            // A commit ends the composition even when none of its text fits.
            composition_.clear();
            composition_cursor_ = 0;
            Insert(Clean(e.text));
            return;
        case TextEditEvent::Kind::Paste:
            if (composition_.empty()) Insert(Clean(e.text));
            return;
        case TextEditEvent::Kind::Composition: {
            composition_ = Clean(e.text);
            // The cursor comes in code points and is stored in bytes: after two three-byte
            // characters, 2 becomes 6.
            size_t cursor = static_cast<size_t>(std::max(e.cursor, 0));
            composition_cursor_ = Utf8Prefix(composition_, cursor).size();
            Refresh();
            return;
        }
        case TextEditEvent::Kind::Key:
            break;
    }
    // While the input method composes, the keys are its own.
    if (!composition_.empty()) return;
    switch (e.key) {
        case EditKey::Backspace:
            if (caret_ == 0) return;
            {
                // Walks back to the character's first byte: a three-byte character that ends at 6
                // is erased from 3.
                size_t from = caret_ - 1;
                while (from > 0 && IsContinuation(text[from])) --from;
                text.erase(from, caret_ - from);
                caret_ = from;
            }
            Changed();
            return;
        case EditKey::Delete:
            if (caret_ >= text.size()) return;
            {
                // Finds the start of the next character, or the end of the text; the caret itself
                // stays where it is.
                size_t to = caret_ + 1;
                while (to < text.size() && IsContinuation(text[to])) ++to;
                text.erase(caret_, to - caret_);
            }
            Changed();
            return;
        case EditKey::Left:
            // The step is inside the test, so the caret moves back at least one byte and stops on
            // a character's first byte.
            while (caret_ > 0 && IsContinuation(text[--caret_])) {
            }
            break;
        case EditKey::Right:
            if (caret_ < text.size())
                while (++caret_ < text.size() && IsContinuation(text[caret_])) {
                }
            break;
        case EditKey::Home:
            caret_ = 0;
            break;
        case EditKey::End:
            caret_ = text.size();
            break;
        case EditKey::Return:
            // The focus goes first, so a field that an on_submit handler focuses keeps it.
            Blur();
            on_submit.Invoke();
            return;
        case EditKey::Escape:
            Blur();
            return;
    }
    // Only the caret moved, so on_change isn't invoked.
    Refresh();
}

void UIInput::Insert(const std::string& utf8) {
    size_t room = static_cast<size_t>(std::max(max_length, 0));
    size_t have = Utf8Length(text);
    // Text already over the limit leaves no room, rather than wrapping below zero. With 8 of 10
    // characters used, the first 2 of the piece go in.
    room = room > have ? room - have : 0;
    std::string piece = Utf8Prefix(utf8, room);
    if (piece.empty()) {
        // Redrawn even so, because the caller may just have cleared the composition.
        Refresh();
        return;
    }
    text.insert(caret_, piece);
    caret_ += piece.size();
    Changed();
}

// Draws before the handlers run, so they find the label in step with the text.
void UIInput::Changed() {
    Refresh();
    on_change.Invoke();
}

// Turns a byte offset in the displayed text into a point relative to the label's position, y up.
// The label must already hold that text, since its wrapped lines are matched against it and
// measured.
Vec2 UIInput::LabelPoint(size_t offset) const {
    // The lines as the label draws them: pieces of its text in order, wrapped at its width,
    // centred as a block on its position, each aligned by the label's alignment.
    const std::string plain = label->PlainText();
    const std::vector<std::string> lines = label->WrapLines();
    const float line_h = label->font_size * label->line_spacing;
    // Three lines at size 20 and spacing 1.5 are 90 high, so top is 45 and the line centres lie at
    // 30, 0 and -30.
    const float top = static_cast<float>(lines.size()) * line_h / 2;
    const float half_w = std::max(label->width, 0.f) / 2;
    size_t cursor = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Searching from the end of the previous line passes over characters that wrapping left
        // out, and keeps a repeated line from matching an earlier one.
        size_t pos = line.empty() ? cursor : plain.find(line, cursor);
        if (pos == std::string::npos) pos = cursor;
        const size_t end = pos + line.size();
        // An offset exactly at a line's end stays on that line; the last line takes everything
        // beyond it.
        if (offset > end && i + 1 < lines.size()) {
            cursor = end;
            continue;
        }
        // An offset in a gap before this line is placed at the line's start.
        size_t in = offset < pos ? 0 : std::min(offset, end) - pos;
        float line_w = TextMetrics::Width(line, label->font_size);
        float start = label->alignment == TextAlign::Left    ? -half_w
                      : label->alignment == TextAlign::Right ? half_w - line_w
                                                             : -line_w / 2;
        return {start + TextMetrics::Width(line.substr(0, in), label->font_size),
                top - (static_cast<float>(i) + 0.5f) * line_h};
    }
    return {-half_w, 0};
}

void UIInput::Refresh() {
    if (placeholder) placeholder->SetActive(text.empty() && composition_.empty());
    if (!label) return;
    // Must come before the caret and underline are placed, because LabelPoint reads the label's
    // text.
    label->SetText(DisplayText());
    const float font = static_cast<float>(label->font_size);
    if (caret) {
        caret->game_object()->SetActive(focused_);
        if (focused_) {
            // The composition is shown from caret_ on, so the input method's cursor is added to
            // it.
            Vec2 at = LabelPoint(caret_ + composition_cursor_);
            caret->width = CARET_WIDTH;
            caret->height = font * 1.1f;
            caret->game_object()->SetLocalPosition({at.x, at.y, 0});
        }
    }
    if (composition_line) {
        bool shown = focused_ && !composition_.empty();
        composition_line->game_object()->SetActive(shown);
        if (shown) {
            Vec2 from = LabelPoint(caret_);
            Vec2 to = LabelPoint(caret_ + composition_.size());
            // A composition that wraps is underlined to the end of its first line.
            float right = to.y == from.y ? to.x : std::max(label->width, 0.f) / 2;
            composition_line->width = std::max(right - from.x, 1.f);
            composition_line->height = std::max(font * 0.08f, 3.f);
            // Placed by its middle: from 10 to 50 the line is 40 wide at x = 30.
            composition_line->game_object()->SetLocalPosition(
                {(from.x + right) / 2, from.y - font * 0.58f, 0});
        }
    }
}

// Centres the rectangle on the caret widget, or on the field's own object without one. A screen
// point of (100, 50) and a font size of 40 give x 98, y 30, width 4 and height 40.
Rect UIInput::CaretRect() const {
    Engine* engine = Engine::TryInstance();
    if (!engine) return {};
    const GameObject* at = caret && caret->game_object() ? caret->game_object() : game_object();
    float h = label ? static_cast<float>(label->font_size) : 40.f;
    Vec2 c = engine->UIToScreen(at->WorldPosition());
    return {c.x - CARET_WIDTH / 2, c.y - h / 2, CARET_WIDTH, h};
}

}  // namespace platform
