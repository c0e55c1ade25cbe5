// The hint-text loader of a stage scene: reads hint files from the packed-files folder
// ("hint/" + name + ".txt") through the web client, splits them into keyed entries and answers
// lookups by key word and stage number ("hint" + "_" + two digits).
//
// File format (UTF-8): the text is cut at every occurrence of any of `splittags` (at white space
// when no tag is set). Each piece is then one of:
//   "//..."           a comment, skipped;
//   KEY＝VALUE        an entry (U+FF1D, the full-width equals sign): the key loses its CR and LF,
//                     the value its trailing LFs, and each "0x0A" in the value becomes a line
//                     break; text after a second ＝ is dropped;
//   anything else     stored as "hint_" + stageid (two digits) = "None".
// A piece of fewer than two characters (two adjacent tags, a tag at the very end) is skipped, so
// one slip of a writer cannot drop the rest of the file. All files loaded into one loader share
// `datas`: a later file replaces entries of the same key.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"

namespace net {

class HintTextDL : public platform::Component {
    ESCAPE_COMPONENT(HintTextDL)
public:
    // The separator the stage scenes set in `splittags` and the packed hint files are written
    // with: each entry starts with it ("@@hint_03＝...").
    static inline const std::vector<std::string> STAGE_SPLITTAGS{"@@"};
    static constexpr const char* NONE = "None";

    std::vector<std::string> splittags;  // scene
    std::map<std::string, std::string> datas;
    int stageid = 0;

    // Sets stageid and loads the named files in order; the caller waits for the routine.
    virtual platform::Routine Init(int _stageid, std::vector<std::string> paths);
    // A stage's three hint texts, each taken right after its file loaded into this one loader:
    // the first hint, the answer and the second hint.
    struct StageTexts {
        std::string hint, answer, hint2;
    };
    platform::Routine LoadStage(int stage, StageTexts& out);
    platform::Routine TextDL(std::vector<std::string> paths);
    std::string GetData(const std::string& subkey) const;
    std::string GetData(const std::string& subkey, int subindex) const;
    virtual void DataDeserialize(const std::string& dldata);
    void DataDebugLog() const;

    // subkey + "_" + the number in at least two digits: ("hint", 3) -> "hint_03".
    static std::string Key(const std::string& subkey, int subindex);
    // The pieces `text` is cut into by `tags` (white space when no tag is non-empty).
    static std::vector<std::string> SplitPieces(const std::string& text,
                                                const std::vector<std::string>& tags);

private:
    // Reads one packed file "hint/" + name + ".txt" into datas.
    platform::Routine TextLoad(std::string name);
};

}  // namespace net
