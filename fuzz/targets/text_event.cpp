// Text event files (assets/text/**): parsed and checked as the loader does, then every line of
// an accepted event given to a dialogue label the way the writer gives it (its ready-made runs),
// shown a character at a time and wrapped.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/framework/TextEventLoader.h"
#include "platform/scene/UILabel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game::TextEvent event;
    std::vector<game::TextEventError> errors;
    if (!game::TextEventLoader::Parse(std::string(fuzz::Text(data, size)), "Fuzz/Event.txt",
                                      "Event", event, errors)) {
        FUZZ_CHECK(!errors.empty());
        for (const auto& e : errors) (void)e.Format();
        return 0;
    }
    FUZZ_CHECK(!event.parameters.empty());
    FUZZ_CHECK(event.parameters.back().character == game::SelectCharacter::End);
    platform::UILabel label;
    label.width = 900;
    for (const auto& line : event.parameters) {
        label.SetRuns(line.runs);
        const size_t chars = label.CharCount();
        // The writer's steps: nothing, a few characters, and the whole line.
        for (size_t shown : {size_t{0}, chars / 3, chars}) {
            label.SetVisibleCount(shown);
            size_t visible = 0;
            for (const auto& run : label.VisibleRuns()) visible += run.text.size();
            FUZZ_CHECK(label.PlainText().size() == visible);
            (void)label.WrapLines();
        }
    }
    return 0;
}
