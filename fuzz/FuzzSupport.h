// What every fuzz target shares: the game's folders pointed at the source tree and at a scratch
// folder of this process (removed at exit), a log that keeps warnings off stderr (the parsers
// log every refusal, which would swamp the fuzzer's output), and a check that fails the run
// loudly where a parser breaks a promise of its own without crashing.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace fuzz {

inline const std::filesystem::path& SourceDir() {
    static const std::filesystem::path dir = ESCAPE_SOURCE_DIR;
    return dir;
}

inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        std::filesystem::path d = base / ("escape-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(d, ec);
        std::filesystem::create_directories(d, ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Scratch(), ignored);
        });
        return d;
    }();
    return dir;
}

// Once per process, from LLVMFuzzerInitialize.
inline void Init() {
    platform::Log::SetStderrLevel(platform::LogLevel::Error);
    platform::Paths::SetAssetsDir(SourceDir() / "assets");
    platform::Paths::SetDataDir(Scratch() / "data");
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A broken promise that is no crash (a round trip that differs, an accepted value out of its
// range): reported with its place, then the run aborts so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::Fail(#cond, __FILE__, __LINE__))
