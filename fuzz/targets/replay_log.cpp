// The recordings a player sends with a problem report (escape --replay FILE) and the stage kept
// in progress in the store: a text is read whole or refused with the line that is wrong, and
// what is read, written again, reads back the same.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/framework/StageProgress.h"
#include "platform/core/ReplayLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::Text(data, size));
    using platform::ReplayLog;

    platform::ReplayRecording recording;
    std::string error;
    if (ReplayLog::Parse(text, recording, error)) {
        const std::string again = ReplayLog::FormatHeader(recording) +
                                  ReplayLog::FormatFrames(recording.frames) +
                                  (recording.closed ? "end\n" : "");
        platform::ReplayRecording back;
        FUZZ_CHECK(ReplayLog::Parse(again, back, error));
        FUZZ_CHECK(back.frames == recording.frames);
        FUZZ_CHECK(back.seed == recording.seed && back.config == recording.config);
    } else {
        FUZZ_CHECK(error.rfind("line ", 0) == 0 || error.find("larger than") != std::string::npos);
    }

    std::vector<platform::ReplayFrame> frames;
    if (ReplayLog::ParseFrames(text, frames, error)) {
        std::vector<platform::ReplayFrame> back;
        FUZZ_CHECK(ReplayLog::ParseFrames(ReplayLog::FormatFrames(frames), back, error));
        FUZZ_CHECK(back == frames);
    }

    game::StageProgress::Kept kept;
    if (game::StageProgress::ParseKept(text, kept, error)) {
        game::StageProgress::Kept back;
        FUZZ_CHECK(
            game::StageProgress::ParseKept(game::StageProgress::FormatKept(kept), back, error));
        FUZZ_CHECK(back.scene == kept.scene && back.parts == kept.parts && back.seed == kept.seed);
    }
    return 0;
}
