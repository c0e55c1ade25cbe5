// The output side of the audio kit (platform::AudioKit). A backend only makes sound: the kit
// decides everything else (which voices exist, their fades, volumes, and when a one-shot has
// ended, from the sound file's length), so every backend gives the same timing and the same
// is-playing answers. The kit calls a backend from the main thread only.
//
// Backends: SilentAudioBackend (below: no device, used headless, in CI and as the fallback) and
// SdlAudioBackend (src/platform/sdl/, SDL_mixer).
#pragma once

#include <filesystem>

namespace platform {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Starts `file` as voice `voice` (an id the kit never reuses) at `gain` (0..1); with `loop`
    // it repeats until stopped, otherwise it plays once. A file that cannot be played is skipped.
    virtual void Start(int voice, const std::filesystem::path& file, bool loop, float gain) = 0;
    virtual void SetGain(int voice, float gain) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    // Ends the voice; unknown or already finished voices are ignored.
    virtual void Stop(int voice) = 0;
};

class SilentAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "none"; }
    void Start(int, const std::filesystem::path&, bool, float) override {}
    void SetGain(int, float) override {}
    void Pause(int) override {}
    void Resume(int) override {}
    void Stop(int) override {}
};

}  // namespace platform
