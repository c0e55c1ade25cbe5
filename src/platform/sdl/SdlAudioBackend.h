// The sound-device backend of the audio kit, through SDL_mixer. Each voice of the kit plays on
// a mixer channel of its own (more channels are allocated when all are busy); sound files are
// loaded once, on first use, and converted by SDL_mixer to the device's format. The kit keeps the
// timing; this class only starts, pauses, re-levels and halts channels. SDL headers stay in the
// .cpp file.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/AudioBackend.h"

struct Mix_Chunk;

namespace platform {

class SdlAudioBackend final : public AudioBackend {
public:
    // Opens the default sound device; nullptr with `error` set when that is not possible.
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
    ~SdlAudioBackend() override;

    const char* Name() const override { return "sdl"; }
    void Start(int voice, const std::filesystem::path& file, bool loop, float gain) override;
    void SetGain(int voice, float gain) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void Stop(int voice) override;

private:
    SdlAudioBackend() = default;
    Mix_Chunk* Chunk(const std::filesystem::path& file);
    int FreeChannel();
    int ChannelOf(int voice) const;  // -1 when the voice has no channel (any more)

    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> failed_;
    std::map<int, int> channel_of_voice_;
    std::vector<int> voice_on_channel_;  // 0 = free
};

}  // namespace platform
