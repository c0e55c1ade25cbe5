// Text event files: the dialogue of the scenes, written by hand.
//
// One file per event: assets/text/<Group>/<event_name>.txt, where Group is the stage scene
// ("Stage00", "Stage01", ...) or "Common" for events every stage shares. A scene names it
// "Group/event_name". UTF-8 throughout; one record per line:
//
//   # a comment (a line of its own)
//   @0 the drawer scene                  (optional: pins the index of the next record)
//   Girl Single_Left face=girl_smile: Look, the red key\nnext to the red box.
//     | It opens the drawer, slowly.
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
// is a backslash; surrounding spaces are dropped. It may hold inline markup (TextLine.h).
//
// Indented lines belong to the record above: "| text" adds a sub-line (after a line break,
// unless the text so far is empty, so a long line can start on the next line); "target ->
// code" adds a tag (target and code may be "quoted" to keep spaces at their ends, with \" and
// \\ inside); a bare word without "->" is a gimmick code, which needs no target.
//
// `End` alone on a line ends a passage; the last record of a file must be an End line.
// Records are indexed from 0 in file order, End lines included: that index is the line number
// stage code passes to TextShow. "@N" pins the index of the next record: when the passages
// above end before line N, End lines fill the gap, so a passage can start at the line the stage
// code names; passages that run past N are an error. Lines starting with "#" are comments; blank
// lines are ignored.
//
// Besides the syntax, a file is refused when it is not UTF-8, when a text holds a "[" with no
// "]" after it, a tag's code is neither a colour "[rrggbb]"/"[rrggbbaa]", a wait "[w" +
// seconds + "]" nor a gimmick code, or a tag's fragment is not in its context or its context
// not in the text. Loading makes each line's runs (TextLine.h), so nothing is parsed while the
// dialogue runs.
//
// The reader takes any bytes: sizes are bounded (a file of at most MAX_FILE_BYTES, an event of
// at most MAX_LINES lines, a line's text of at most MAX_TEXT_BYTES with at most MAX_TAGS tags),
// the work is linear in the file, and after MAX_ERRORS problems the rest of a file is skipped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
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
    static constexpr size_t MAX_FILE_BYTES = 1 << 20;
    static constexpr size_t MAX_LINES = 10000;
    static constexpr size_t MAX_TEXT_BYTES = 4096;
    static constexpr size_t MAX_TAGS = 64;
    static constexpr size_t MAX_ERRORS = 100;

    // Parses one file's text into `out` (named `event_name`) with every line prepared; false
    // with every problem found.
    static bool Parse(std::string_view text, const std::string& file, const std::string& event_name,
                      TextEvent& out, std::vector<TextEventError>& errors);

    // The event named by "Group/event_name" under `root` (default: assets/text), parsed once
    // per run and kept for the run; nullptr with a message when absent or broken. A name that
    // would leave the folder is refused.
    static const TextEvent* Find(const std::string& ref, std::string& error);
    static const TextEvent* Find(const std::filesystem::path& root, const std::string& ref,
                                 std::string& error);

    // Every problem of every text file under `root` (the asset check).
    static std::vector<TextEventError> CheckAll(const std::filesystem::path& root);
};

}  // namespace game
