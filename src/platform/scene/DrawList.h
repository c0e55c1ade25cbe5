// The frame's drawing as data: what a backend paints, in painter's order, in pixels of the
// 1080x1920 reference screen (origin top left, y down). Building it reads the engine and changes
// nothing, so the window, the headless screenshot and the tests all see the same frame.
//
// Order: the world layer as the main camera sees it (far to near by world z, a larger z being
// farther, then by the sprite's `order`, then tree order), the close-up layer the same way over
// it, then the UI layer in the engine's UI draw order (the order its hit tests use).
//
// A command is a rectangle `size` wide and high around `center`, turned by `rotation` degrees
// clockwise on the screen and mirrored by the flip flags. A sprite command paints the named
// picture (no name: a plain rectangle) tinted by `color`; a text command paints its lines inside
// the rectangle, centred vertically, each line aligned by `align`. A UI command under a scroll
// view carries the view's rectangle as its clip: only the part inside it is painted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/UILabel.h"

namespace platform {

struct DrawSpan {
    std::string text;
    Color color;  // final colour, alpha included
    friend bool operator==(const DrawSpan&, const DrawSpan&) = default;
};

struct DrawLine {
    std::vector<DrawSpan> spans;
    friend bool operator==(const DrawLine&, const DrawLine&) = default;
};

struct DrawCommand {
    enum class Kind { Sprite, Text };
    Kind kind = Kind::Sprite;
    Layer layer = Layer::World;
    const GameObject* source = nullptr;  // valid while the frame's objects live
    Vec2 center;
    Vec2 size;
    float rotation = 0;
    bool flip_x = false, flip_y = false;
    Color color;
    // In reference-screen pixels: where the command may paint (the scroll views above its
    // object, UIScrollView::ClipOf); none paints wherever the command reaches.
    std::optional<Rect> clip;

    std::string sprite;  // Kind::Sprite

    std::vector<DrawLine> lines;  // Kind::Text
    float font_size = 0;          // in reference pixels, the label's scale applied
    float line_height = 0;
    TextAlign align = TextAlign::Left;
};

// Whether the two paint the same pixels (which object they come from aside).
bool SamePainting(const DrawCommand& a, const DrawCommand& b);

class DrawList {
public:
    static DrawList Build(const Engine& engine);

    const std::vector<DrawCommand>& Commands() const { return commands_; }
    // Whether painting the two gives the same frame: a backend that shows the last frame still
    // needs no new one.
    bool SamePainting(const DrawList& other) const;
    // The first command drawn for the named object, or nullptr (for tests and tools).
    const DrawCommand* Find(const std::string& object_name) const;

    // Splits a label's wrapped lines into coloured spans: `lines` are the label's plain text
    // cut into lines (UILabel::WrapLines), `runs` its markup runs, `tint` its final colour.
    static std::vector<DrawLine> ColourLines(const std::vector<std::string>& lines,
                                             const std::vector<TextRun>& runs, Color tint);

private:
    std::vector<DrawCommand> commands_;
};

}  // namespace platform
