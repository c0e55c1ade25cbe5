// The audio catalogue (assets/audio/catalogue.txt): a catalogue it accepts keeps its promises,
// every item with a sound to play, a volume in 0..1 and plain file names.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/services/AudioCatalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto catalogue = platform::AudioCatalogue::Parse(fuzz::Text(data, size), "fuzz.txt", &error);
    if (!catalogue) {
        FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0);
        return 0;
    }
    auto plain = [](const std::string& file) {
        return !file.empty() && file.find('/') == std::string::npos && file != "." &&
               file != ".." && file.find('\0') == std::string::npos;
    };
    for (const auto& item : catalogue->items) {
        FUZZ_CHECK(!item.sub_items.empty());
        FUZZ_CHECK(item.volume >= 0.0f && item.volume <= 1.0f);
        for (const auto& sub : item.sub_items) {
            FUZZ_CHECK(plain(sub.file));
            FUZZ_CHECK(sub.fade_in >= 0);
        }
        FUZZ_CHECK(catalogue->FindItem(item.name) != nullptr);
    }
    for (const auto& clip : catalogue->clips) {
        FUZZ_CHECK(plain(clip.file));
        FUZZ_CHECK(catalogue->FindClip(clip.name) == &clip);
    }
    return 0;
}
