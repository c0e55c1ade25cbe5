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
// is a backslash; surrounding spaces are dropped.
//
// Indented lines belong to the record above: "| text" adds a sub-line (after a line break,
// unless the text so far is empty, so a long line can start on the next line); "target ->
// code" adds a tag (target and code may be "quoted" to keep spaces at their ends, with \" and
// \\ inside); a bare word without "->" is a gimmick code, which needs no target.
//
// `End` alone on a line ends a passage; the last record of a file must be an End line.
// Records are indexed from 0 in file order, End lines included: that index is the line number
// stage code passes to TextShow, and "@N" lines let the writer pin it. Lines starting with "#"
// are comments; blank lines are ignored.
//
// Besides the syntax, a file is refused when a text holds a "[" with no "]" after it, a tag's
// code is neither a colour "[rrggbb]"/"[rrggbbaa]", a wait "[w" + seconds + "]" nor a gimmick
// code, or a tag's fragment is not in its context or its context not in the text.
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
    static bool Parse(const std::string& text, const std::string& file,
                      const std::string& event_name, TextEvent& out,
                      std::vector<TextEventError>& errors);

    // The event named by "Group/event_name" under `root` (default: assets/text), parsed once
    // per run and kept for the run; nullptr with a message when absent or broken. A name that
    // would leave the folder is refused.
    static const TextEvent* Find(const std::string& ref, std::string& error);
    static const TextEvent* Find(const std::filesystem::path& root, const std::string& ref,
                                 std::string& error);

    // Every problem of every text file under `root` (the asset check).
    static std::vector<TextEventError> CheckAll(const std::filesystem::path& root);

    // Where the records and their tags stand in the file, for messages (may be left empty).
    struct SourceLines {
        std::vector<int> records;
        std::vector<std::vector<int>> tags;  // per record
    };

    // Problems of a parsed event that the runner cannot live with: a last passage without its
    // End line, a "[" without a later "]", a decoration code that is neither a colour nor a
    // wait code, a tag whose fragment is not in its context or whose context is not in the text.
    static void Check(const TextEvent& event, const std::string& file, const SourceLines& lines,
                      std::vector<TextEventError>& errors);
};

}  // namespace game
