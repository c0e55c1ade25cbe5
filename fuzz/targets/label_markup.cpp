// A label's inline markup ([rrggbb] ... [-], [c] ... [/c]) and its wrapping, on any text. The
// first byte picks the wrap width (0: no wrapping) and the font size.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/scene/UILabel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    platform::UILabel label;
    label.width = static_cast<float>(data[0] % 16) * 80.0f;
    label.font_size = 8 + data[0] / 16 * 6;
    label.grow = true;
    label.SetText(std::string(fuzz::Text(data + 1, size - 1)));

    size_t plain = 0;
    for (const auto& run : platform::UILabel::ParseMarkup(label.text)) {
        FUZZ_CHECK(!run.text.empty());
        plain += run.text.size();
    }
    FUZZ_CHECK(plain <= label.text.size());
    FUZZ_CHECK(label.PlainText().size() == plain);
    (void)label.WrapLines();
    label.UpdateSize();
    return 0;
}
