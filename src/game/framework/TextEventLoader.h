// Text event files: the dialogue of the scenes, written by hand.
//
// One file per event: assets/text/<Group>/<event_name>.txt, where Group is the stage scene
// ("Stage00", "Stage01", ...) or "Common" for events every stage shares. A scene names it
// "Group/event_name". UTF-8 throughout; one record per line:
//
//   # a comment (whole lines only)
//   @0 the opening                        # optional: asserts the index of the next record
//   Girl Single_Left face=girl_smile: Hello.\nThis is a second sub-line.
//     | and a third sub-line, written on its own line
//     key -> [ff0000]
//     red/the red key -> [ff0000]
//     slowly -> [w0.2]
//     ff_1N0N
//   Man Multi_Right pos=center color=#80c0ffff: Who is there?
//   End
//
// A record is `Speaker [Situation] [face=NAME] [pos=left|center|right|keep|N] [color=#rrggbb[aa]]:
// text`. Speaker is a SelectCharacter name, Situation a SelectSituation name (default None: the
// pictures stay as they are), pos the text alignment (default left), color the line's colour
// (default opaque white). The text follows the first ':'; in it "\n" breaks sub-lines and "\\"
// is a backslash; surrounding spaces are dropped.
//
// Indented lines belong to the record above: "| text" adds a sub-line; "target -> code" adds a
// tag (target and code may be "quoted" to keep spaces at their ends); a bare word without "->"
// is a gimmick code with an empty target.
//
// `End` alone on a line ends a passage. Records are indexed from 0 in file order, End lines
// included: that index is the line number stage code passes to TextShow.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/framework/TextEvent.h"

namespace game {

struct TextEventError {
    std::string file;
    std::string event;
    int line = 0;  // line of the file, from 1; 0 for the whole file
    std::string message;
    // "file:line: event 'name': message"
    std::string Format() const;
};

class TextEventLoader {
public:
    // Parses one file's text into `out` (named `event_name`); false with every problem found.
    // The structural and markup rules of Check() are applied too.
    static bool Parse(const std::string& text, const std::string& file, const std::string& event_name,
                      TextEvent& out, std::vector<TextEventError>& errors);

    // The event named by "Group/event_name" under `root` (default: assets/text), parsed once
    // per run and kept for the run; nullptr with a message when absent or broken. A name that
    // would leave the folder is refused.
    static const TextEvent* Find(const std::string& ref, std::string& error);
    static const TextEvent* Find(const std::filesystem::path& root, const std::string& ref, std::string& error);

    // Every problem of every text file under `root` (the asset check).
    static std::vector<TextEventError> CheckAll(const std::filesystem::path& root);

    // Problems of a parsed event that the runner cannot live with: a last passage without its
    // End line, a "[" without a later "]", a tag whose fragment is not in its context or whose
    // context is not in the text. `lines` are the file lines of the records (may be empty).
    static void Check(const TextEvent& event, const std::string& file, const std::vector<int>& lines,
                      std::vector<TextEventError>& errors);

    // Forgets every cached event (tests only: pointers handed out before become invalid).
    static void ClearCache();
};

}  // namespace game
