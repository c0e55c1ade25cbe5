// A label's inline markup ([rrggbb] ... [-], [c] ... [/c]) and its wrapping, on any text. The
// first byte picks the wrap width (0: no wrapping) and the font size, the second how much of the
// text a writer has shown.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/scene/UILabel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    platform::UILabel label;
    label.width = static_cast<float>(data[0] % 16) * 80.0f;
    label.font_size = 8 + data[0] / 16 * 6;
    label.grow = true;
    const std::string text(fuzz::Text(data + 2, size - 2));
    label.SetText(text);

    size_t plain = 0;
    for (const auto& run : platform::UILabel::ParseMarkup(text)) {
        FUZZ_CHECK(!run.text.empty());
        plain += run.text.size();
    }
    FUZZ_CHECK(plain <= text.size());
    FUZZ_CHECK(label.PlainText().size() == plain);
    (void)label.WrapLines();
    label.SetVisibleCount(label.CharCount() * data[1] / 255);
    size_t visible = 0;
    for (const auto& run : label.VisibleRuns()) visible += run.text.size();
    FUZZ_CHECK(visible <= plain && label.PlainText().size() == visible);
    (void)label.WrapLines();
    label.UpdateSize();
    return 0;
}
