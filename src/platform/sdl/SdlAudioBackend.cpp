/*
 * Plays numbered voices on mixer channels, calling SDL_mixer through function pointers looked up
 * at run time. Opening the backend loads that table and the device first; everything after relies
 * on both. A voice and its channel are recorded in two tables that point at each other, and a
 * sound that ends by itself stays recorded until its channel is reused. Nothing here locks the
 * tables, so calls on one backend must not overlap.
 */
#include "platform/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "platform/core/Log.h"

namespace platform {

namespace {
constexpr int FIRST_CHANNELS = 32;
constexpr int MAX_CHANNELS = 256;

// Maps 0..1 onto the mixer's 0..128, so 0.5 becomes 64. The clamp matters below zero too:
// Mix_Volume takes a negative volume as a query and changes nothing.
int MixVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// SDL_mixer, with the codec libraries it brings (a dozen and more), is loaded when a device is
// first opened, on the audio kit's thread, rather than with the program: the window's first
// frame does not wait for them, and a run without a sound device never loads them.
struct Mixer {
    void* library = nullptr;
    // decltype takes only the type from the header, so these members do not make the program link
    // against the library.
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Paused) Paused = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    std::string error;  // why it could not be loaded

    bool Load() {
        library = SDL_LoadObject(ESCAPE_SDL_MIXER_LIBRARY);
        if (!library) {
            error = SDL_GetError();
            return false;
        }
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                SDL_LoadFunction(library, name));
            // Only the first missing function is named; the lookups after it still run.
            if (!fn && ok) error = std::string("no ") + name + " in " + ESCAPE_SDL_MIXER_LIBRARY;
            ok = ok && fn;
        };
        get(OpenAudio, "Mix_OpenAudio");
        get(CloseAudio, "Mix_CloseAudio");
        get(AllocateChannels, "Mix_AllocateChannels");
        get(LoadWAV, "Mix_LoadWAV");
        get(FreeChunk, "Mix_FreeChunk");
        get(PlayChannelTimed, "Mix_PlayChannelTimed");
        get(HaltChannel, "Mix_HaltChannel");
        get(Pause, "Mix_Pause");
        get(Resume, "Mix_Resume");
        get(Playing, "Mix_Playing");
        get(Paused, "Mix_Paused");
        get(Volume, "Mix_Volume");
        return ok;
    }
};

// Loaded once for the process (from whichever thread first opens a device) and kept.
const Mixer* TheMixer(std::string* error) {
    static Mixer mixer;
    // Runs once even when threads race here, and a failure is remembered as well: later calls
    // report the same error without trying again.
    static const bool loaded = mixer.Load();
    if (!loaded && error) *error = "SDL_mixer: " + mixer.error;
    return loaded ? &mixer : nullptr;
}

// Dereferences without a check, so it may be called only once TheMixer has succeeded, as Open
// makes sure before a backend exists.
const Mixer& Mix() {
    return *TheMixer(nullptr);
}
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    if (!TheMixer(error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    // Asks for 44100 Hz stereo in buffers of 1024 sample frames, about 23 ms each.
    if (Mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = std::string("SDL_mixer: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    // Sized by the number of channels actually granted, which the index of each channel depends
    // on.
    backend->voice_on_channel_.assign(Mix().AllocateChannels(FIRST_CHANNELS), 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("audio: SDL_mixer on ") + (driver ? driver : "?"));
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    // Channels are silenced before the chunks they play from are freed, and the device is closed
    // after that.
    Mix().HaltChannel(-1);
    for (auto& [file, chunk] : chunks_) Mix().FreeChunk(chunk);
    chunks_.clear();
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::Chunk(const std::filesystem::path& file) {
    const std::string key = file.string();
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    // A file that failed once is not tried again, so it costs one load and one warning however
    // often it is started.
    if (failed_.count(key)) return nullptr;
    Mix_Chunk* chunk = Mix().LoadWAV(key.c_str());
    if (!chunk) {
        Log::Warn("audio: cannot load " + key + ": " + SDL_GetError());
        failed_.insert(key);
        return nullptr;
    }
    chunks_[key] = chunk;
    return chunk;
}

int SdlAudioBackend::FreeChannel() {
    for (size_t ch = 0; ch < voice_on_channel_.size(); ++ch) {
        int c = static_cast<int>(ch);
        if (!Mix().Playing(c) && !Mix().Paused(c)) {
            // The voice that finished here is forgotten only now, when its channel is handed out
            // again.
            if (voice_on_channel_[ch] != 0) channel_of_voice_.erase(voice_on_channel_[ch]);
            voice_on_channel_[ch] = 0;
            return c;
        }
    }
    int now = static_cast<int>(voice_on_channel_.size());
    if (now >= MAX_CHANNELS) return -1;
    // Doubles up to the limit: with 32 busy channels, 64 are allocated and channel 32, the first
    // new one, is returned.
    int grown = Mix().AllocateChannels(std::min(MAX_CHANNELS, now * 2));
    voice_on_channel_.resize(static_cast<size_t>(grown), 0);
    return grown > now ? now : -1;
}

int SdlAudioBackend::ChannelOf(int voice) const {
    auto it = channel_of_voice_.find(voice);
    if (it == channel_of_voice_.end()) return -1;
    // Both tables must agree, so a channel marked for another voice is never touched.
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
    // Set before playing, since a channel keeps the volume of its previous sound.
    Mix().Volume(ch, MixVolume(gain));
    if (Mix().PlayChannelTimed(ch, chunk, loop ? -1 : 0, -1) < 0) {
        Log::Warn("audio: cannot play " + file.filename().string() + ": " + SDL_GetError());
        return;
    }
    // Recorded only once playing has begun; after a failed start, later calls for the voice find
    // no channel and do nothing.
    voice_on_channel_[static_cast<size_t>(ch)] = voice;
    channel_of_voice_[voice] = ch;
}

void SdlAudioBackend::SetGain(int voice, float gain) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix().Volume(ch, MixVolume(gain));
}

void SdlAudioBackend::Pause(int voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix().Pause(ch);
}

void SdlAudioBackend::Resume(int voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix().Resume(ch);
}

void SdlAudioBackend::Stop(int voice) {
    // Looked up before the erase, which would otherwise lose the channel to halt.
    int ch = ChannelOf(voice);
    channel_of_voice_.erase(voice);
    if (ch < 0) return;
    Mix().HaltChannel(ch);
    voice_on_channel_[static_cast<size_t>(ch)] = 0;
}

}  // namespace platform
