// Text event files (assets/text/**): parsed and checked as the loader does, then every line of
// an accepted event built the way the dialogue label writes it (tags applied, cut into
// sub-lines, markup read), both written character by character and shown whole.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/framework/TextEventLoader.h"
#include "game/framework/UI_Text.h"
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
    game::UI_Text writer;
    for (const auto& line : event.parameters) {
        for (bool skip : {false, true}) {
            const std::string built = writer.TextRebuild(line, skip);
            for (const std::string& sub : game::UI_Text::TextLineSplit(built)) {
                (void)platform::UILabel::StripMarkup(sub);
                for (size_t at = sub.find("[w"); at != std::string::npos;
                     at = sub.find("[w", at + 1)) {
                    const size_t close = sub.find(']', at);
                    if (close == std::string::npos) break;
                    (void)game::UI_Text::WaitCodeSeconds(sub.substr(at, close - at + 1));
                }
            }
        }
    }
    return 0;
}
