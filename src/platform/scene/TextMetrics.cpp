/*
 * Measures text with the installed provider, or with a per-character estimate when there is none,
 * and counts provider changes.
 */
#include "platform/scene/TextMetrics.h"

#include <mutex>

namespace platform {

namespace {
TextMetrics::Provider& ProviderRef() {
    static TextMetrics::Provider provider;
    return provider;
}
uint64_t generation = 0;
}  // namespace

void TextMetrics::SetProvider(Provider provider) {
    ProviderRef() = std::move(provider);
    ++generation;
}

uint64_t TextMetrics::Generation() {
    return generation;
}

float TextMetrics::Width(std::string_view utf8, int font_size) {
    auto& p = ProviderRef();
    return p ? p(utf8, font_size) : Estimate(utf8, font_size);
}

// Steps by the length the lead byte gives, so a character counts once however many bytes it has:
// at size 20, one ASCII letter and one three-byte character give 10 + 20 = 30.
float TextMetrics::Estimate(std::string_view utf8, int font_size) {
    float w = 0;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        w += c < 0x80 ? font_size * 0.5f : static_cast<float>(font_size);
        i += len;
    }
    return w;
}

}  // namespace platform
