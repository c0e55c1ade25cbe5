// A dialogue line as the dialogue label draws it and its writer types it: runs of plain text,
// each with a colour and a pace, made once from the line's text and tags when the text file
// loads, so nothing is parsed again while the line is shown.
//
// The text may hold the label's inline markup ([rrggbb]...[-] colours nest, [c]...[/c] drops
// the label's tint) and the writer's wait codes ([w0.2]...[/w]: the enclosed characters are
// written 0.2 s apart). A "[" that starts none of these is text.
//
// Tags then apply to the plain text: a colour tag ("[rrggbb]" or "[rrggbbaa]") draws its
// fragment in its own colour, untinted; a wait tag ("[w" + seconds + "]") gives its fragment its
// pace; a code without "[" is the line's gimmick code (the last one wins). A target
// "fragment/context" decorates the fragment only inside the occurrences of the context. Where
// two tags cover the same characters, the later tag wins.
//
// Building is linear in the text and the tags (occurrences are found without backtracking), so
// no input, however hostile, makes it slow.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/framework/TextEvent.h"

namespace game {

struct LineProblem {
    int tag = -1;  // index of the tag at fault, -1 for the text itself
    std::string message;
};

struct BuiltLine {
    std::vector<platform::TextRun> runs;  // wait < 0: the writer's default pace
    std::string gimmic;
    // What the loader refuses: markup that is not closed, a tag code that is neither a colour,
    // a wait nor a gimmick code, a wait without seconds, a target that is not found. The line
    // is built all the same, each faulty tag left out (a wait without seconds counts as 0 s).
    std::vector<LineProblem> problems;
};

BuiltLine BuildLine(std::string_view text, const std::vector<TextTag>& tags);

// A piece of a line quoted in a message: at most 60 characters, control characters shown as
// '?', so a line of garbage neither floods nor garbles a report.
std::string Excerpt(std::string_view s);

// Fills `runs` and `gimmic` of the line, or of every line of the event.
void PrepareLine(TextParameter& line);
void PrepareEvent(TextEvent& event);

// The seconds of a wait code ("[w0.2]" gives 0.2): every character other than digits and "."
// dropped, read as a decimal; nullopt when that does not read.
std::optional<float> WaitCodeSeconds(std::string_view markup);

}  // namespace game
