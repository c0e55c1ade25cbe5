// The text-event data model: a named list of dialogue lines, written by the story writers as
// text files under assets/text/ (format and loader: TextEventLoader.h) and listed by each scene
// in its controller's `stage_text`.
//
// An event holds several passages one after another; stage code starts a passage by the index
// of its first line, and every passage is followed by a line whose `character` is End.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"

namespace game {

enum class SelectCharacter : int32_t {
    End = 0,
    System = 1,
    Unknown = 2,
    Man = 3,
    Girl = 4,
    Trader = 5,
    Guest_01 = 6,
    Guest_02 = 7,
    Guest_03 = 8,
};
std::span<const std::pair<SelectCharacter, const char*>> EnumNames(SelectCharacter);

enum class SelectSituation : int32_t {
    None = 0,
    Single_Left = 1,
    Single_Right = 2,
    Single_Center = 3,
    Multi_Left = 4,
    Multi_Right = 5,
    Multi_Center = 6,
    TextOnly = 7,
};
std::span<const std::pair<SelectSituation, const char*>> EnumNames(SelectSituation);

// The declared name of an enumeration value ("Girl", "Multi_Left"), or empty if it has none.
std::string ToName(SelectCharacter value);
std::string ToName(SelectSituation value);

struct TextTag {
    // A fragment of the line, or fragment + "/" + a context that contains it (the first "/"
    // separates them), so one occurrence of a repeated word can be decorated.
    std::string target;
    // A colour code in brackets ("[ff0000]"), a wait code ("[w0.2]"), or a gimmick code (no "[").
    std::string tag_code;
};

struct TextParameter {
    SelectCharacter character = SelectCharacter::End;
    SelectSituation situation = SelectSituation::None;
    std::string face;           // face picture name; empty: the face is left as it is
    int32_t text_position = 0;  // 0 left, 1 centre, 2 right, other values keep the alignment
    platform::Color text_color{1, 1, 1, 1};
    std::string text;  // "\n" separates sub-lines written one after another
    std::vector<TextTag> tags;

    // Made from `text` and `tags` by PrepareLine (TextLine.h) when the file loads: the line as
    // the label draws it and the writer types it, and its gimmick code (empty if none).
    std::vector<platform::TextRun> runs;
    std::string gimmic;
};

struct TextEvent {
    std::string event_name;
    std::vector<TextParameter> parameters;
};

// A line that the player's tap on the tap button has just started, for the stage controller's
// TapBtnAction. A tap that only completes a line still being written starts none, and neither
// does TextShow (the first line of a passage), so a line's gimmick code acts only when the
// player taps on to its line.
struct TextLineEvent {
    const TextEvent* event = nullptr;  // nullptr: the tap started no line
    int line = -1;
    SelectCharacter character = SelectCharacter::End;
    std::string gimmic;  // the line's gimmick code, empty if it has none

    explicit operator bool() const { return event != nullptr; }
};

// Whether `a` is `b` within the colour tolerance of the text runner (1e-10 on the summed
// squared difference of the four channels).
bool SameColor(const platform::Color& a, const platform::Color& b);

}  // namespace game

// A scene names a text event by "Group/Event" (the file assets/text/Group/Event.txt), as in
//   stage_text = ["Common/Common_01", "Stage01/Intro_01"]
// The event is loaded (once per run) while the scene loads; a missing or broken file is a load
// error naming the scene, node and field. The pointer stays valid for the whole run.
template <>
struct platform::FieldCodec<const game::TextEvent*> {
    static std::string Name() { return "text event"; }
    static bool Bind(const game::TextEvent*& out, const SceneValue& v, BindContext& ctx);
};
