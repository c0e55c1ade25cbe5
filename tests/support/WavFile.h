// A silent 16-bit mono PCM WAV file of a given length, for audio fixtures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace testing_support {

inline void WriteWav(const std::filesystem::path& path, double seconds, int rate = 8000) {
    auto samples = static_cast<uint32_t>(seconds * rate);
    uint32_t data = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    put(36 + data, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate * 2), 4);
    put(2, 2);
    put(16, 2);
    out << "data";
    put(data, 4);
    for (uint32_t i = 0; i < samples; ++i) put(0, 2);
}

}  // namespace testing_support
