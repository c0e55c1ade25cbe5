// The headless script runner's reader: a whole play-through script read into its commands and
// checked arguments, without playing anything. What it accepts names a command of the table
// with an argument count that command takes; what it refuses is named by file and line.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/headless/ScriptRunner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<platform::ScriptRunner::Line> lines;
    std::string error;
    if (!platform::ScriptRunner::Parse(std::string(fuzz::Text(data, size)), "fuzz.play", lines,
                                       error)) {
        FUZZ_CHECK(error.rfind("fuzz.play:", 0) == 0);
        return 0;
    }
    int last = 0;
    for (const auto& line : lines) {
        FUZZ_CHECK(line.command != nullptr);
        FUZZ_CHECK(line.number > last);
        last = line.number;
    }
    return 0;
}
