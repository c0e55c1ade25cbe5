#include "platform/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {

namespace {
constexpr int FIRST_CHANNELS = 32;
constexpr int MAX_CHANNELS = 256;

int MixVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = std::string("SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    backend->voice_on_channel_.assign(Mix_AllocateChannels(FIRST_CHANNELS), 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("audio: SDL_mixer on ") + (driver ? driver : "?"));
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::Chunk(const std::filesystem::path& file) {
    const std::string key = file.string();
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    if (failed_.count(key)) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(key.c_str());
    if (!chunk) {
        Log::Warn("audio: cannot load " + key + ": " + Mix_GetError());
        failed_.insert(key);
        return nullptr;
    }
    chunks_[key] = chunk;
    return chunk;
}

int SdlAudioBackend::FreeChannel() {
    for (size_t ch = 0; ch < voice_on_channel_.size(); ++ch) {
        int c = static_cast<int>(ch);
        if (!Mix_Playing(c) && !Mix_Paused(c)) {
            if (voice_on_channel_[ch] != 0) channel_of_voice_.erase(voice_on_channel_[ch]);
            voice_on_channel_[ch] = 0;
            return c;
        }
    }
    int now = static_cast<int>(voice_on_channel_.size());
    if (now >= MAX_CHANNELS) return -1;
    int grown = Mix_AllocateChannels(std::min(MAX_CHANNELS, now * 2));
    voice_on_channel_.resize(static_cast<size_t>(grown), 0);
    return grown > now ? now : -1;
}

int SdlAudioBackend::ChannelOf(int voice) const {
    auto it = channel_of_voice_.find(voice);
    if (it == channel_of_voice_.end()) return -1;
    return voice_on_channel_[static_cast<size_t>(it->second)] == voice ? it->second : -1;
}

void SdlAudioBackend::Start(int voice, const std::filesystem::path& file, bool loop, float gain) {
    Mix_Chunk* chunk = Chunk(file);
    if (!chunk) return;
    int ch = FreeChannel();
    if (ch < 0) {
        Log::Warn("audio: every mixer channel is busy; " + file.filename().string() + " skipped");
        return;
    }
    Mix_Volume(ch, MixVolume(gain));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        Log::Warn("audio: cannot play " + file.filename().string() + ": " + Mix_GetError());
        return;
    }
    voice_on_channel_[static_cast<size_t>(ch)] = voice;
    channel_of_voice_[voice] = ch;
}

void SdlAudioBackend::SetGain(int voice, float gain) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(gain));
}

void SdlAudioBackend::Pause(int voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Pause(ch);
}

void SdlAudioBackend::Resume(int voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Resume(ch);
}

void SdlAudioBackend::Stop(int voice) {
    int ch = ChannelOf(voice);
    channel_of_voice_.erase(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    voice_on_channel_[static_cast<size_t>(ch)] = 0;
}

}  // namespace platform
